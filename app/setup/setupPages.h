// What the header editor's pages share: their save and cancel tools, the
// release of their layout's search fields and "driver" when they go, the
// federation prefix of the licence codes they show, the registered name of
// a control, and the fields a chosen licence fills. Main thread only.
#pragma once

#include <functional>

#include <wx/string.h>

class advTemplateConsole;
class advAutoCompleteFrame;
class advToolBar;
class luaAppConsole;
class myBase;
class sqlRecord;
class sqlTable;
class vpeEditor;
class wxObject;
class wxWindow;

namespace setupPages
{
// "Enregistrer" (5100), a stretchable space, then 5101 with its label and
// help; realized. Nothing without a bar.
void AddSaveCancelTools(advToolBar* bar, const wxString& cancelHelp, const wxString& cancelLabel);
// Every search field of the layout let go of its completion pop-up.
void DetachSearchFields(advTemplateConsole* layout);
// The page's base as the layout's "driver", a handle that does not own it
// (the page keeps its base); the layout's script console, null without.
luaAppConsole* SetDriver(advTemplateConsole* layout, myBase* base);
// The layout's "driver" handle cleared before the page's base goes.
void ReleaseDriver(advTemplateConsole* layout);

// The code without its three-letter origin ("KVB123" -> "123").
wxString CodeWithoutPrefix(const wxString& code);
// "KVB" + the typed code; empty for an empty text.
wxString CodeWithPrefix(const wxString& typed);
// The record's column: null for an empty text, else "KVB" + text.
void SetCode(sqlRecord& record, const wxString& column, const wxString& typed);

// The text of the layout's control of that name (empty without it), and
// the text given to it (nothing without it).
wxString TextOf(advTemplateConsole* layout, const wxString& name);
void SetTextOf(advTemplateConsole* layout, const wxString& name, const wxString& text);

// The race rows' labels: a one-object page-engine window, a vertical
// yellow gradient, black bold 11-point text centred, bordered all round.
vpeEditor* NewRowLabel(wxWindow* parent, const wxString& text);
// The text of a page-engine window's first text object (empty without);
// the text given to it (false without).
wxString LabelText(const wxObject* window);
bool SetLabelText(wxObject* window, const wxString& text);

// The rows of the source whose column contains the text (case-sensitive),
// into the base's table `name` (made once with the source's columns, and
// then given the visible columns when not empty); that table.
sqlTable* FillMatching(myBase& base, const sqlTable& source, const wxString& name, const wxString& column,
                       const wxString& text, const wxString& visible);

// A completion search of a page's pop-up for the typed text: an empty text
// hides the pop-up; otherwise, under a busy cursor, `fill` is given the
// completion column of the search field that owns the pop-up, then the
// pop-up shows. Nothing without pop-up or base.
void Complete(advAutoCompleteFrame* frame, myBase* base, const wxString& text,
              const std::function<void(const wxString& column)>& fill);
// The homologated timing devices whose code contains the text, as the
// pop-up's rows (copy column "code").
void CompleteDevices(advAutoCompleteFrame& frame, myBase& base, const wxString& text);

// The name of a row's control: the name followed by the number in decimal.
wxString Numbered(const wxString& name, int number);

// The name under which the layout registered the object; empty when none.
wxString NameOf(advTemplateConsole* layout, const wxObject* object);

// The fields a licence chosen in the completion list fills: the code without
// its origin, name, first name, and the committee for the national
// federation's races ("KVB"), else the nation.
struct Licence
{
    wxString code, nom, prenom, nation;
};
Licence LicenceOf(const sqlTable& licences, int row, const wxString& entity);
// The licence chosen in the header editor's completion pop-up (row `row` of
// the editor's "Coureur" table) written into the page's fields "code",
// "nom", "prenom" and "nation", each followed by the tail `tailOf` gives for
// the name of the field that owns the pop-up; an empty tail (not a field of
// that kind), no editor, pop-up, owner or such row: nothing written. The
// pop-up stays quiet while the fields change.
void FillChosenLicence(wxWindow* page, int row, const wxString& entity,
                       const std::function<wxString(const wxString& owner)>& tailOf);
} // namespace setupPages

// advDialog: Escape, template layout and the stored rectangle.
#include "advDialog.h"

#include <algorithm>

#include "advBitmap.h"
#include "advConfig.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDisplayList.h"
#include "advString.h"
#include "advTools.h"
#include "advWindowFont.h"

// This registers the class in the wxWidgets run-time type table, which creates objects by name
// through the default constructor; such a dialog still needs CreateFromContext before use.
wxIMPLEMENT_DYNAMIC_CLASS(advDialog, wxDialog);

const char* const advDialog::SIZE_PATH = "/dialog_size";

namespace
{
// A whole decimal integer (sign allowed, nothing else).
bool ParseInteger(const wxString& text, int& value)
{
    long number = 0;
    // ToLong succeeds only when the whole text is a number, so "12px" is refused. Where long has
    // 64 bits a larger number still parses, hence the range test before the cast. On refusal
    // `value` keeps what it had.
    if (text.empty() || !text.ToLong(&number) || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}
} // namespace

advDialog::advDialog(const advContext& context)
{
    CreateFromContext(context);
    advWindowFont::ScaleForDisplayClass(this, context.GetParent());
}

advDialog::~advDialog()
{
    // The wxDialog base still exists here, so position and size can be read; the members of a
    // deriving class are already gone.
    SaveSize();
}

bool advDialog::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(), context.GetSize(),
                context.GetStyle(wxDEFAULT_DIALOG_STYLE), context.GetName("advDialog")))
        return false;
    Bind(wxEVT_CHAR_HOOK, &advDialog::OnCharHook, this);
    BindTemplateEvents();
    return true;
}

advDialog* advDialog::FindDialog(wxWindow* window)
{
    // The search starts with the window itself and continues through the owners of top-level
    // windows; a null window gives null.
    for (; window; window = window->GetParent())
        if (auto* dialog = dynamic_cast<advDialog*>(window))
            return dialog;
    return nullptr;
}

void advDialog::SetSizeKey(const wxString& key)
{
    m_sizeKey = key;
    // The minimum has to be set before RestoreSize, which lowers it for a smaller stored
    // rectangle; set afterwards, it would undo that. The other overloads keep the same order.
    SetMinSize(advTools::GetDisplaySizeRatio(this, 1, 2, 0, 0));
    if (!RestoreSize())
    {
        SetSize(advTools::GetDisplaySizeRatio(this, 2, 3, 0, 0));
        Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    }
}

void advDialog::SetSizeKey(int width, int height, const wxString& key)
{
    m_sizeKey = key;
    SetMinSize(wxSize(width, height));
    if (!RestoreSize())
        SetSize(width, height);
}

void advDialog::SetSizeKey(int x, int y, int width, int height, const wxString& key)
{
    m_sizeKey = key;
    SetMinSize(wxSize(width, height));
    if (!RestoreSize())
        SetSize(x, y, width, height);
}

bool advDialog::RestoreSize()
{
    advConfig* config = advConfig::Get();
    if (m_sizeKey.empty() || !config)
        return false;
    const wxString text = config->ReadString(SIZE_PATH, m_sizeKey, wxString());
    if (text.empty())
        return false;
    wxArrayString parts;
    advString::Split(parts, text, ';', advString::TRIM_BOTH);
    int values[4] = {0, 0, 0, 0};
    if (parts.size() != 4)
        return false;
    // A piece that is not a number makes the whole entry unusable.
    for (size_t i = 0; i < 4; ++i)
        if (!ParseInteger(parts[i], values[i]))
            return false;
    const wxRect rect(values[0], values[1], values[2], values[3]);
    // The two corners may lie on different displays, but a rectangle kept from a screen since
    // unplugged is refused. The bottom right corner is the last point inside: "100;50;800;600"
    // tests (100, 50) and (899, 649).
    if (rect.width <= 0 || rect.height <= 0 || advDisplayList::FindFromPoint(rect.GetTopLeft()) < 0 ||
        advDisplayList::FindFromPoint(rect.GetBottomRight()) < 0)
        return false;
    // The window library holds a window to its minimum size: a stored
    // rectangle smaller than the minimum lowers it, so that it comes back whole.
    const wxSize minimum = GetMinSize();
    // Width and height are lowered separately: a minimum of 800 by 600 with a stored 700 by 650
    // becomes 700 by 600.
    if (minimum.x > rect.width || minimum.y > rect.height)
        SetMinSize(wxSize(std::min(minimum.x, rect.width), std::min(minimum.y, rect.height)));
    SetSize(rect);
    return true;
}

bool advDialog::SaveSize()
{
    advConfig* config = advConfig::Get();
    // The destructor also comes here for a dialog constructed by default and never created, which
    // has no handle to measure.
    if (m_sizeKey.empty() || !config || !GetHandle())
        return false;
    const wxPoint position = GetScreenPosition();
    const wxSize size = GetSize();
    return config->WriteString(SIZE_PATH, m_sizeKey,
                               wxString::Format("%d;%d;%d;%d", position.x, position.y, size.x, size.y));
}

void advDialog::OnOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void advDialog::SetValidateCancelKeys(int validate)
{
    // A window has one accelerator table, so this replaces an earlier one. The keys arrive as menu
    // events, so a dialog using them binds wxEVT_MENU for both identifiers.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, validate, wxID_OK);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
}

void advDialog::AddValidateCancelTools(advToolBar* bar)
{
    bar->AddToolBitmap(wxID_OK, "Valider", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Valider");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(wxID_CANCEL, "Annuler", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler");
    // Realize has to follow the last tool added; a caller adding more afterwards must call it
    // again.
    bar->Realize();
}

void advDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

bool advDialog::Save()
{
    advTools::Assert(false);
    return false;
}

void advDialog::OnCharHook(wxKeyEvent& event)
{
    // Other keys are skipped so that they go on to the focused control; without that, typing would
    // stop here.
    if (event.GetKeyCode() == WXK_ESCAPE && IsModal() && m_escapeCloses)
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}

// The base of every dialog of the program: built from a construction record,
// content from a template laid out again on every resize, Escape ending a
// modal dialog with Cancel, and the dialog's position and size kept in the
// INI file ("/dialog_size") under its size key. Main thread only.
#pragma once

#include <wx/dialog.h>

#include "advWindowTemplate.h"

class advContext;

class advToolBar;

class advDialog : public advTemplateHost<wxDialog>
{
public:
    // The INI group of the dialogs' rectangles.
    static const char* const SIZE_PATH;

    advDialog() = default;
    // Creates the window; the font is scaled down on small display classes.
    explicit advDialog(const advContext& context);
    advDialog(const advDialog&) = delete;
    advDialog& operator=(const advDialog&) = delete;
    // Saves the rectangle (with a size key); the template goes with the base.
    ~advDialog() override;

    // Default style wxDEFAULT_DIALOG_STYLE, default name "advDialog".
    bool CreateFromContext(const advContext& context);

    static advDialog* FindDialog(wxWindow* window);

    // Whether Escape ends the modal dialog with Cancel (true by default).
    void SetEscapeCloses(bool closes) { m_escapeCloses = closes; }
    bool GetEscapeCloses() const { return m_escapeCloses; }

    // Gives the dialog its size key and its stored rectangle; without a
    // usable one: minimum half of the display's client area, size two thirds
    // of it, centred.
    void SetSizeKey(const wxString& key);
    // Minimum and fallback size given.
    void SetSizeKey(int width, int height, const wxString& key);
    // Minimum size and fallback rectangle given.
    void SetSizeKey(int x, int y, int width, int height, const wxString& key);
    const wxString& GetSizeKey() const { return m_sizeKey; }
    // Moves and sizes the dialog to the stored rectangle; false (nothing
    // changed) without a key or configuration, or when the stored text is
    // not four integers or either corner lies on no display.
    bool RestoreSize();
    // Writes "x;y;width;height" under the size key; false without a key or
    // configuration.
    bool SaveSize();

    // The dialog's keys: `validate` (Return, or F2 where Return belongs to
    // an editor) sends wxID_OK, Escape wxID_CANCEL.
    void SetValidateCancelKeys(int validate = WXK_RETURN);
    // "Valider" (wxID_OK) and "Annuler" (wxID_CANCEL) at the two ends of the
    // tool bar, realized.
    static void AddValidateCancelTools(advToolBar* bar);

    // End the modal dialog with OK / Cancel.
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    // Dialogs holding settings override it; this one reports that it was reached.
    virtual bool Save();

private:
    void OnCharHook(wxKeyEvent& event);

    bool m_escapeCloses = true;
    wxString m_sizeKey;

    wxDECLARE_DYNAMIC_CLASS(advDialog);
};

// The base of every top-level frame of the program: content from a template,
// a right-click menu filled by a virtual operation (full screen on and off,
// sending the frame to another display, hiding and showing the menu bar),
// and an optional script instance attached to the frame.
//
// advFramePanel is a frame holding exactly one panel that fills it.
// Main thread only.
#pragma once

#include <vector>

#include <wx/frame.h>

#include "advWindowTemplate.h"

class advContext;
class luaAppConsole;
class wxMenu;

class advFrame : public advTemplateHost<wxFrame>
{
public:
    // Command identifiers shared by every frame; the display i (from 0) is
    // idScreenFirst + i, up to idScreenLast = idScreenFirst + 100.
    static const int idFullScreen;
    static const int idMenuBar;
    static const int idScreenFirst;
    static const int idScreenLast;

    advFrame() = default;
    explicit advFrame(const advContext& context);
    advFrame(const advFrame&) = delete;
    advFrame& operator=(const advFrame&) = delete;
    // Deletes an owned process and a hidden menu bar (the template goes
    // with the base).
    ~advFrame() override;

    // Default style wxDEFAULT_FRAME_STYLE, default name "advFrame".
    bool CreateFromContext(const advContext& context);

    bool ShouldPreventAppExit() const override { return false; }

    // Appends this frame's items to the menu (after what it holds).
    virtual void AppendContextMenu(wxMenu* menu);

    // Destroys the child windows and loads the template again; false
    // (reported) when the children cannot be destroyed.
    bool ReloadTemplate(const wxString& file, const wxString& path, const wxString& attribute,
                        const wxString& value);
    // Replaces the template; the frame owns the new one and deletes the old.
    void SetTemplate(advTemplateConsole* layout);

    // A previously attached process stays alive.
    void AttachProcess(luaAppConsole* process, bool owned);
    luaAppConsole* GetProcess() const { return m_process; }

    bool IsFullScreenSet() const { return m_fullScreen; }
    wxMenuBar* GetSavedMenuBar() const { return m_savedMenuBar; }

    // The first frame of this family from the window up through its parents.
    static advFrame* FindFrame(wxWindow* window);

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnFullScreen(wxCommandEvent& event);
    void OnSendToScreen(wxCommandEvent& event);
    void OnShowMenuBar(wxCommandEvent& event);

    luaAppConsole* m_process = nullptr;
    bool m_ownsProcess = false;
    bool m_fullScreen = false;
    wxMenuBar* m_savedMenuBar = nullptr;

    wxDECLARE_DYNAMIC_CLASS(advFrame);
};

class advFramePanel : public advFrame
{
public:
    advFramePanel() = default;
    // Creates the frame, then holds the panel when creation succeeded.
    advFramePanel(const advContext& context, wxWindow* panel);

    // False when a panel is already held or none is given; otherwise the
    // panel is moved into the frame and fills it.
    bool SetPanel(wxWindow* panel);
    // Takes the panel out of the frame's sizer and gives it to the new
    // parent; false when the frame does not lay it out.
    bool DetachPanel(wxWindow* newParent);
    wxWindow* GetPanel() const { return m_panel; }

private:
    wxWindow* m_panel = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(advFramePanel);
};

// The frames that show panes as free-standing windows.
class advFramePanelArray : public std::vector<advFramePanel*>
{
public:
    // An index at or past the end is the window library's assertion and
    // removes nothing.
    void RemoveAt(size_t index, size_t count = 1);
};

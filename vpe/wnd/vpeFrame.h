// The report preview frame: one page editor surrounded by optional rulers
// with their corner, a navigation tool bar (export menu, zoom, page control,
// text search, configuration, mode menu, close), a layer tool bar, a tool
// bar supplied by a script and a status window. It prints the pages through
// the toolkit's printing framework, writes them or the data behind them to
// PDF, workbook and CSV files through the editor's exports, searches the
// report's texts and steps through the hits, and follows the editor's
// notifications (zoom, page, mouse, scrolling, progress, focused object).
//
// Its rules (layout, page control, search, texts, menus) are
// vpeFrameRules'; the frame binds events and hands the results to its parts.
// The save dialogs and the print run go through hooks so that they can be
// answered without a user. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/print.h>

#include "advControlsEntry.h"
#include "advFrame.h"
#include "advHook.h"
#include "vpeFrameRules.h"

class advSearchCtrl;
class luaAppConsole;
class vpeEditor;
class vpeFrame;
class vpeRulerCorner;
class vpeRulerHorz;
class vpeRulerVer;
class vpeStatusBar;
class wxDialog;
class wxMenu;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

// The frame's main tool bar; it remembers its frame.
class vpeToolBarNavigation : public advToolBar
{
public:
    explicit vpeToolBarNavigation(vpeFrame* frame) : m_frame(frame) {}
    vpeFrame* GetFrame() const { return m_frame; }

private:
    vpeFrame* m_frame;
};

// The tool bar of the layer being edited, across the top of the client
// area; its tools are the layer editor's, which fills it through
// vpeFrame::LayerHook.
class vpeToolBarLayer : public advToolBar
{
};

class vpeFrame : public advFrame
{
public:
    // The commands of the tool bar, menus and accelerators.
    enum Command
    {
        CMD_EXPORT_MENU,
        CMD_ZOOM_PAGE,
        CMD_ZOOM_HEIGHT,
        CMD_ZOOM_WIDTH,
        CMD_ZOOM_IN,
        CMD_ZOOM_OUT,
        CMD_PAGE_SPIN,
        CMD_PAGE_FIRST,
        CMD_PAGE_PREVIOUS,
        CMD_PAGE_NEXT,
        CMD_PAGE_LAST,
        CMD_SEARCH_BOX,
        CMD_SEARCH_CASE,
        CMD_SEARCH_NEXT,
        CMD_SEARCH_PREVIOUS,
        CMD_CONFIG,
        CMD_MODE,
        CMD_REFRESH,
        CMD_CLOSE,
        CMD_SEARCH,
        CMD_SEARCH_BODY,
        CMD_SEARCH_DOCUMENT,
        CMD_SEARCH_BEGINS,
        CMD_SEARCH_CONTAINS,
        CMD_MODE_PREVIEW,
        CMD_MODE_LAYER,
        CMD_MODE_EDIT,
        CMD_EXPORT_FIRST, // + vpeFrameRules::ExportCommand
        CMD_COUNT = CMD_EXPORT_FIRST + vpeFrameRules::EXPORT_SUBMENU_CSV + 1,
    };
    // The window identifier of a command (allocated once for the program).
    static int CommandId(int command);
    // The command of an identifier, -1 for another.
    static int CommandOf(int id);
    // The command of an export (vpeFrameRules::ExportCommand).
    static int CommandOfExport(int exportCommand) { return CMD_EXPORT_FIRST + exportCommand; }

    // Runs a print (parent, the dialog's data, the printout) and answers
    // the printer's result. Without a hook: the toolkit's printer with its
    // print dialog.
    using PrintRunner = std::function<wxPrinterError(wxWindow*, wxPrintDialogData&, wxPrintout&)>;
    using PrintHook = advHook<struct vpeFramePrintTag, PrintRunner>;
    // What the layer editor supplies: the choice of a layer (its reference
    // and file, false when cancelled) and the states of the layer tool bar's
    // tools.
    struct LayerEditor
    {
        std::function<bool(vpeFrame*, wxString& reference, wxString& file)> choose;
        std::function<void(vpeFrame*, vpeToolBarLayer*)> fillToolBar;
        std::function<void(vpeFrame*, vpeToolBarLayer*)> updateToolBar;
    };
    using LayerHook = advHook<struct vpeFrameLayerTag, LayerEditor>;
    // Fills the editor's property dialog for the focused object (after it
    // was cleared); the property dialog's library installs it.
    using PropertyFill = std::function<void(wxDialog*, vpeEditor*, int objectId)>;
    using PropertyFillHook = advHook<struct vpeFramePropertyFillTag, PropertyFill>;
    // Clears and rebuilds the configuration dialog's pages.
    using ConfigFill = std::function<void(wxDialog*, vpeEditor*)>;
    using ConfigFillHook = advHook<struct vpeFrameConfigFillTag, ConfigFill>;

    vpeFrame();
    ~vpeFrame() override;

    // Creates the frame (name "vpeFrame" when unset, parts from the extra
    // style, 15 when unset), its editor and parts; false when a window
    // cannot be created.
    bool Create(const advContext& context);
    // A new frame with its editor in document mode 1, created, shown,
    // maximized and focused; null when it cannot be created.
    static vpeFrame* NewMaximized(const advContext& context);

    // The editor, made (not created) on demand with `create`.
    vpeEditor* GetEditor(bool create);
    int GetFlags() const { return m_flags; }

    // ---------------------------------------------------------------- parts
    bool ShowRulerHorizontal(bool show);
    bool ShowRulerVertical(bool show);
    bool ShowToolBarNavigation(bool show);
    bool ShowToolBarLayer(bool show);
    // False when it is the current one; the previous one is destroyed.
    bool SetToolBarUser(wxToolBar* toolBar);
    wxToolBar* GetToolBarUser() const { return m_toolBarUser; }
    vpeToolBarNavigation* GetToolBarNavigation() const { return m_toolBar; }
    vpeToolBarLayer* GetToolBarLayer() const { return m_toolBarLayer; }
    vpeRulerHorz* GetRulerHorizontal() const { return m_rulerHorz; }
    vpeRulerVer* GetRulerVertical() const { return m_rulerVert; }
    vpeRulerCorner* GetRulerCorner() const { return m_corner; }
    vpeStatusBar* GetStatusWindow() const { return m_status; }
    wxSpinCtrl* GetPageControl() const { return m_pageSpin; }
    advSearchCtrl* GetSearchBox() const { return m_searchBox; }
    void EnableEditorMode(bool enable);
    // Places the parts in the client area.
    void DoLayout();

    // ---------------------------------------------------------------- layers
    // The layer being edited: its reference (normalised once saved) and its
    // file ("./edition/..."); empty before a choice.
    const wxString& GetLayerReference() const { return m_layerReference; }
    const wxString& GetLayerFile() const { return m_layerFile; }
    // Edits that layer: edit mode, its group editable, the layer tool bar
    // shown. False (nothing changed) for an empty or refused reference.
    bool EditLayer(const wxString& reference, const wxString& file);
    // Writes the pictures of the layer's group on the page shown into the
    // layer file, replacing that layer only, and says so (or names the file
    // that could not be written). False when nothing was written.
    bool SaveLayer();

    // ---------------------------------------------------------------- progress and status
    void OpenProgressBar(const wxString& text, int range);
    void SetProgressBar(int value, const wxString& text);
    void CloseProgressBar(const wxString& text);
    void SetStatusMessage(const wxString& text);

    // ---------------------------------------------------------------- commands
    // Runs a command; an unknown one does nothing.
    void RunCommand(int command);
    // The page typed in, or spun to in, the page control.
    void PageTyped(const wxString& text);
    void PageSpun(int position);
    // The export menu and the mode menu, built afresh (the caller owns them).
    wxMenu* BuildExportMenu();
    wxMenu* BuildModeMenu();
    // An export of vpeFrameRules::ExportCommand through its save dialog.
    void Export(int exportCommand);

    // ---------------------------------------------------------------- printing
    // The print data of the report's paper and orientation.
    wxPrintData MakePrintData() const;
    // Prints through the print dialog; a failure other than a cancellation
    // is logged.
    void SavePrinter();

    // ---------------------------------------------------------------- search
    // The search box's text in its search form; `caseSensitive` tells
    // whether "Respecter la casse" is on. Empty without the tool bar.
    wxString GetSearchText(bool* caseSensitive = nullptr) const;
    vpeFrameRules::SearchOptions GetSearchOptions() const;
    // A new search over the report's texts.
    void Search();
    void SearchNext() { SearchStep(1); }
    void SearchPrevious() { SearchStep(-1); }
    void SearchStep(int step);
    const vpeFrameRules::TextSearch& GetSearchState() const { return m_search; }

private:
    // Shows or removes one ruler (`other` the ruler across).
    template <class Ruler>
    bool ShowRuler(Ruler*& ruler, const wxWindow* other, bool show);
    bool CreateToolBarNavigation();
    void ShowPage(int page);
    void UpdatePageControl();
    void SearchIfBoxFocused();
    bool SearchBoxHasFocus() const;
    void ChooseLayer();
    void PopupAtMouse(wxMenu* menu);

    void OnCommand(wxCommandEvent& event);
    void OnToolDropDown(wxCommandEvent& event);
    void OnPageText(wxCommandEvent& event);
    void OnPageSpin(wxSpinEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEditorEvent(wxCommandEvent& event);

    int m_flags = 0;
    vpeEditor* m_editor = nullptr;
    vpeRulerHorz* m_rulerHorz = nullptr;
    vpeRulerVer* m_rulerVert = nullptr;
    vpeRulerCorner* m_corner = nullptr;
    vpeStatusBar* m_status = nullptr;
    vpeToolBarNavigation* m_toolBar = nullptr;
    vpeToolBarLayer* m_toolBarLayer = nullptr;
    wxToolBar* m_toolBarUser = nullptr;
    wxSpinCtrl* m_pageSpin = nullptr;
    advSearchCtrl* m_searchBox = nullptr;
    wxMenu* m_searchMenu = nullptr; // owned by the search box
    vpeFrameRules::TextSearch m_search;
    bool m_settingPage = false;
    wxString m_layerFile;
    wxString m_layerReference;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeFrame);
};

// The printout of the frame's pages: every page of the editor, drawn at the
// printer's resolution.
class vpePrintout : public wxPrintout
{
public:
    explicit vpePrintout(vpeFrame* frame) : wxPrintout("Title"), m_frame(frame) {}
    bool OnBeginDocument(int startPage, int endPage) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    int PageCount() const;
    vpeFrame* m_frame;
};

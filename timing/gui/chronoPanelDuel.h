// The scrolled view on which a duel or knock-out bracket is laid out. Its
// controls are built by its template; the view answers the template's code
// through eight Lua functions ("GetNbTour", "GetNbDuel", "GetNbCouloir",
// "GetLabelTour", "GetLabelDuel", "GetLabelDuelWidth", "GetLabelProgression",
// "GetText") that find it through the global "parent" (a window handle: once
// the view is gone they fail their check and return 0 or ""). The bracket's
// shape and sizes follow timing_core's `chronoDuelBracket`: the chosen
// progression of the template's console, or the knock-out rule on the number
// of competitors. The discipline windows derive their duel board from it and
// supply the number of competitors, the title and the text of a cell.
// Main thread only.
#pragma once

#include <vector>

#include "advScrolledWindow.h"

class luaAppConsole;
class luaTable;
struct lua_State;

class chronoPanelDuel : public advScrolledWindow
{
public:
    static constexpr const char* kFormatChrono = "[P1]%-1h%-1m%2s.%3f";
    static constexpr const char* kFormatDiff = "[DIFF]%xs.%3f";

    explicit chronoPanelDuel(const advContext& context);
    ~chronoPanelDuel() override;

    virtual int GetNbTour();
    virtual int GetNbDuel(int tour);
    virtual int GetNbCouloir(int tour, int duel);
    // 1 for 1 <= tour <= GetNbTour, else a failed check and 0.
    virtual int IsTourValid(int tour);
    virtual bool HasFinalB();
    virtual void SetFinalB(bool finalB);
    virtual wxString GetLabelTour(int tour);
    virtual wxString GetLabelDuel(int tour, int duel);
    virtual int GetLabelDuelWidth(int tour, int duel);
    virtual wxString GetLabelProgression(int tour, int duel, int lane);
    // The progression texts of a duel's lanes (GetLabelProgression of each
    // lane, read together; empty without progression).
    std::vector<wxString> GetLabelProgressions(int tour, int duel);
    virtual int GetNbConcurrents() = 0;
    virtual wxString GetTitle() = 0;
    virtual wxString GetCellText(int tour, int duel, int lane, int column, const wxString& text) = 0;

    wxString GetFormatChrono() const { return m_formatChrono; }
    void SetFormatChrono(const wxString& format) { m_formatChrono = format; }
    wxString GetFormatDiff() const { return m_formatDiff; }
    int GetPrecision() const;
    const wxString& GetProgressionName() const { return m_progression; }

    // The size globals of the template's console (made when missing).
    int GetHeightCouloir();
    int GetWidthDuel();
    void SetHeightCouloir(int height);
    void SetWidthDuel(int width);
    // Sizes of the scrolled area.
    int GetHeightTour(int tour);
    int GetWidthTotal();

    // The progression script of the data folder into the template's console
    // (made when the template exists); false, reported, when it fails.
    bool LoadProgression();
    // The progression that serves the count and matches the criteria
    // (records "key", "value"); its name is kept and returned, empty
    // without winner or console.
    wxString SelectProgression(int count, luaTable& criteria);
    // "parent" = this view and the eight functions, in the console.
    bool RegisterLuaFunctions(luaAppConsole* console);

protected:
    // The template's console when it exists (made with `create`).
    luaAppConsole* GetConsole(bool create);
    // The progression's console: non-null only with a progression name.
    luaAppConsole* GetProgressionConsole();

private:
    wxString m_formatChrono = kFormatChrono;
    wxString m_formatDiff = kFormatDiff;
    wxString m_progression;
};

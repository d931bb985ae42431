// The judging page of the ski-jumping window (its pane
// "panel_saut_notation"): one jumper at a time, the gate, speed, length and
// the five judges' marks or deductions typed, the distance points, style
// points, gate compensation and note computed (sautScoring), the jump
// written to Resultat_Saut and announced with "<bib_save>". Everything it
// knows of the window comes through the window's bus: the race at creation
// ("<race_load>"), the reference gate from the ranking ("<ranking_load>"),
// the next jumper ("<bib_next>", then "<bib_load>"), a measured length
// ("<bib_distance>") and the judges' tablets ("<bib_note>") from the device
// scripts, whose "OnRefreshNotation" the refresh tool calls.
//
// A value that is no number, a mark off 0-20 in halves and a length off the
// half metre are refused with their message; a jump whose gate compensation
// cannot be made is not stored; "<bib_save>" follows only a stored jump. A
// tablet's mark is taken only from the device script that runs the tablet,
// for the judge that script gave the tablet (its global table
// "juge_tablette": tablet -> letter), and only 0-20 in halves.
#pragma once

#include <cstdint>

#include "advPanel.h"
#include "sautScoring.h"

class advNotificationServer;
class luaTable;
class myAuiFrameSaut;
class myBase;
class wxFocusEvent;

class panelSautNotation : public advPanel
{
public:
    // Jumps are written to `base` (not owned; the window's copy on the
    // application's connection).
    panelSautNotation(const advContext& context, myBase* base);
    ~panelSautNotation() override;

    // The jump stored with the status (1 a judged jump, else the chrono
    // value of a ranking status), then "<bib_save>"; false when nothing
    // was stored (no jumper, compensation impossible, write refused).
    bool Save(int32_t status);
    using advPanel::Save;

    bool OnBibNext(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnBibDistance(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnBibNote(const wxString& key, luaTable* payload, luaTable* reply);
    // "OnRefreshNotation" of the first device script that has it; true
    // when one ran without error.
    bool OnRefreshTablet();

    // The focus checks: true when the field's value was accepted (or left
    // empty), then the note is computed again.
    bool CheckNote(const wxString& field);
    bool CheckLongueur();
    bool FormatVitesse();
    void ComputeNote();
    void EnableDeductions(bool deductions);

    const sautScoring::Race& GetRace() const { return m_race; }
    const sautScoring::Sheet& GetSheet() const { return m_sheet; }
    int GetCodeEvenement() const { return m_event; }
    int GetCodeManche() const { return m_run; }
    const wxString& GetCodeCoureur() const { return m_competitor; }
    const wxString& GetBib() const { return m_bib; }
    // The text a display field shows ("title", "note" ...).
    wxString GetDisplayText(const wxString& name) const;
    // The tools' identifiers of the statuses.
    int GetToolAbsent() const { return m_toolAbsent; }
    int GetToolAbandon() const { return m_toolAbandon; }
    int GetToolDisqualified() const { return m_toolDisqualified; }

    // Registers the page as the ski-jumping window's judging page.
    static void Install();

private:
    void LoadRace();
    void SetReferencePlatform();
    void FillGates();
    void CreateTools();
    void BindFields();
    // The controls' texts into the sheet, and the sheet back into them.
    void ReadSheet();
    void ShowSheet();
    wxString GetField(const wxString& name) const;
    void SetField(const wxString& name, const wxString& text);
    void SetDisplay(const wxString& name, const wxString& text);
    void ShowError(const wxString& text);
    // The judge's letter the sending device script gave the tablet; empty
    // when the payload came from no device of the bus.
    wxString TabletJudge(luaTable& payload);

    void OnTool(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnFocusLost(wxFocusEvent& event);

    myBase* m_base;
    advNotificationServer* m_bus = nullptr;
    sautScoring::Race m_race;
    sautScoring::Sheet m_sheet;
    int m_event = -1;
    int m_run = 1;
    wxString m_competitor;
    wxString m_bib;
    bool m_relay = true;
    int m_toolAbsent = wxID_ANY;
    int m_toolAbandon = wxID_ANY;
    int m_toolDisqualified = wxID_ANY;
};

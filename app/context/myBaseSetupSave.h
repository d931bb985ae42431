// The rules of the two competition setup dialogs without window: the checks
// of the federation races (one row, codexes unique and coherent), the event
// codex, the completion searches of the event's nation, committee, club and
// station, and the writing of an event with its races, for the federation
// dialog (races numbered 1 to n, races removed beyond n, per-race settings and
// duel results moved with their race) and for the ski-school dialog (one event,
// one race). A write is one transaction: stored whole, or not at all with the
// in-memory records as they were. Boxes go through advPrompt; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "advHook.h"

class myBase;
class sqlTable;
class wxDateTime;

class myBaseSetupSave
{
public:
    // ---------------------------------------------------------------- outside services

    // The federation's codex checks (national form: codex, activity,
    // discipline; international form: codex): the database's own
    // (`myBase::CheckCodexKVB`, `CheckCodexInternational`) unless a test
    // installs a recorder. Each shows its own message and answers false on
    // refusal; an empty codex passes.
    using CodexKVBCheck = bool (*)(myBase& base, const wxString& codex, const wxString& activity,
                                   const wxString& discipline);
    using CodexKVBHook = advHook<struct myBaseSetupCodexKVBTag, CodexKVBCheck>;
    using CodexInternationalCheck = bool (*)(myBase& base, const wxString& codex);
    using CodexInternationalHook = advHook<struct myBaseSetupCodexIntTag, CodexInternationalCheck>;
    static bool CheckCodexKVB(myBase& base, const wxString& codex, const wxString& activity,
                              const wxString& discipline);
    static bool CheckCodexInternational(myBase& base, const wxString& codex);

    // The workstation number of new events (Code_gestion): the drive serial
    // unless a test installs another source.
    using SerialSource = long (*)();
    using SerialHook = advHook<struct myBaseSetupSerialTag, SerialSource>;
    static int32_t WorkstationCode();
    // The local code of a new event: the time written "%m%d%H%M%S" read as a
    // number (15 December 09:35:12 -> 1215093512).
    static int32_t LocalCode(const wxDateTime& now);

    // ---------------------------------------------------------------- completion

    // At most this many rows in a completion table.
    static constexpr int kCompletionRows = 30;
    // Fills the base's table "autocomplete_" + key (made on first use) with
    // the rows matching the typed text: "Nation" and "Comite" by code prefix,
    // "Club" by a part of the short name among the clubs of `committee`
    // (empty: the clubs without committee), "Station" by a part of the
    // distinct names. The text is a bound value whose %, _ and \ match
    // themselves (a literal on the web database, which binds nothing). At
    // most `limit` rows (0: every one). Null for another key or an empty
    // text.
    static sqlTable* FillCompletion(myBase& base, const wxString& key, const wxString& text, const wxString& committee,
                                    int limit = kCompletionRows);

    // A new competition: the base's Evenement and Epreuve tables without
    // rows, every field of their records null.
    static void ClearEvent(myBase& base);

    // ---------------------------------------------------------------- the federation event and its races

    // Works on the base's Evenement record and Epreuve table; the snapshot
    // of the races as loaded is taken now.
    explicit myBaseSetupSave(myBase& base);
    ~myBaseSetupSave();
    myBaseSetupSave(const myBaseSetupSave&) = delete;
    myBaseSetupSave& operator=(const myBaseSetupSave&) = delete;

    // The checks of one race row, in order; the first failure shows its box
    // (caption "Erreur") and answers false.
    bool CheckRace(int row);
    // Every race row that is not entirely null checked; at least one such
    // row, else "Il doit exister au moins une ligne dans la grille Epreuve !".
    bool CheckRaces();
    // Two rows with the same codex: "Codex non unique !!!".
    bool CheckCodexUnique();
    // Every codex after the first with an event key must have that key.
    bool CheckCodexCoherent();
    // The event codex from the races (entity "FIS": from `fisCodex`, which
    // also gives a single race its codexes). True, with `shown` the text of
    // the event codex control, when the event codex came from a race.
    bool UpdateEventCodex(const wxString& fisCodex, wxString& shown);
    // After the event checks: races checked, codexes checked, entirely null
    // rows removed, event codex, then Write. `shown` as UpdateEventCodex
    // (empty when the control keeps its text).
    bool Save(const wxString& fisCodex, wxString& shown);
    // The event and its races in one transaction: a new event inserted (its
    // Code, Code_gestion, Code_local and Code_origine given), else updated;
    // races numbered 1..n and written, the stored races beyond n removed, the
    // per-race settings and duel results following their race. On failure
    // nothing stays written (the web database stops at the failing
    // statement), the error box is shown and the record, the rows and the
    // snapshot are as before.
    bool Write();

    // The races as last saved (or loaded).
    const sqlTable* GetSnapshot() const { return m_snapshot.get(); }
    // The per-race tables that follow their race when races are renumbered.
    static const std::vector<const char*>& PerRaceTables();

    // ---------------------------------------------------------------- the ski-school race

    // The last category of the grid for the ski-school activity and the
    // active season becomes the race record's Code_categorie; false when the
    // grid has none.
    static bool CheckGrilleCategorieQRX(myBase& base, const wxString& grid);
    // The ski-school event and its race (Code_epreuve 1) from the two
    // records, in one transaction; the web-display choice kept in the
    // settings. False (error box, records as before) when anything failed.
    static bool SaveQRX(myBase& base, bool webDisplay);
    // The web-display choice of the ski-school dialog ("main/qrx"
    // "web_display").
    static bool GetWebDisplayQRX();
    static void SetWebDisplayQRX(bool on);

    // The ski-school streams: the discipline condition of each, the stream a
    // loaded race belongs to (0 Bris-Alp, 1 Mémorial, 2 snowboard circuit,
    // 3 other) and the discipline a stream sets from the current one.
    enum Filiere
    {
        kBrisalp = 0,
        kMemorial = 1,
        kSnowboard = 2,
        kAutre = 3
    };
    static wxString FiliereCondition(int filiere);
    static int FiliereOf(const wxString& discipline, const wxString& grid, const wxString& circuit);
    static wxString FiliereDiscipline(int filiere, const wxString& current);
    static wxString FiliereGrid(int filiere);
    static wxString FiliereCircuit(int filiere);

private:
    bool IsRowFilled(int row) const;
    bool RenumberPerRaceTables(const wxString& event, const std::vector<std::pair<int, int>>& kept,
                               const std::vector<int>& removed);
    bool MoveDuelResults(const wxString& event);

    myBase& m_base;
    std::unique_ptr<sqlTable> m_snapshot;
};

// The two views of a competitor search (myCoureur) in the competitor window:
// the runner-search page (pane "panel_concurrent_coureur": the grid of every
// candidate with three label rows, the tools "Inscrire" and "Quitter"),
// which registers the selected rows and stores them with a journal entry;
// and the completion pop-up of the identity page (two label rows, at most
// 25 candidates), which registers the chosen row into the window's
// competitor record and tells its owner. Both draw the model's display
// rules: bold key columns, expired licences on red (never over the
// selection), the points list's label over its columns, the source's icon in
// the corner.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "advAutoCompleteFrame.h"
#include "advPanel.h"

class advGrid;
class advToolBar;
class myBase;
class myCoureur;
class wxGridRangeSelectEvent;

// Binds the model's display rules on a grid (the model may change or go).
void BindCoureurGridDisplay(advGrid* grid, std::function<myCoureur*()> model);

class panelCoureur : public advPanel
{
public:
    static constexpr int idInscrire = 5100;
    static constexpr int idQuitter = 5101;

    explicit panelCoureur(const advContext& context);
    ~panelCoureur() override;

    // A new model on the base for the source, the previous one deleted.
    myCoureur* NewSearch(const wxString& code, bool validOnly, myBase* base);
    // Runs the model without limit and shows its rows; the pane's caption
    // tells the filter and the count.
    void Search();
    // Asks, then registers and stores every selected row (journal
    // "Création", or "Modification" for a competitor already in the
    // event), hides the pane and reloads the list. The rows stored.
    int Inscrire();
    void UpdateToolBar();
    void RefreshGrid();

    myCoureur* GetCoureur() const { return m_model.get(); }
    advGrid* GetGrid() const { return m_grid; }
    advToolBar* GetToolBar() const { return m_tools; }

private:
    void OnRangeSelect(wxGridRangeSelectEvent& event);

    std::unique_ptr<myCoureur> m_model;
    advGrid* m_grid = nullptr;
    advToolBar* m_tools = nullptr;
};

class advAutoCompleteFrameCoureur : public advAutoCompleteFrame
{
public:
    // Takes the model.
    advAutoCompleteFrameCoureur(const advContext& context, myCoureur* model);
    ~advAutoCompleteFrameCoureur() override;

    bool Create(const advContext& context);
    // Searches the owner's completion column ("code", "Nom", "Prenom") for
    // the text; a new source when the code changed or `afresh`.
    void Search(const wxString& code, bool validOnly, const wxString& text, int limit, bool afresh);
    // The next search starts afresh.
    void Reset();
    // Registers the row into the window's records, tells the owner, hides.
    bool SelectRow(int row) override;

    myCoureur* GetCoureur() const { return m_model.get(); }

private:
    std::unique_ptr<myCoureur> m_model;
};

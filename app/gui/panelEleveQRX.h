// The pupils pane of the ski-school work ("panel_eleve_qrx", docked at the
// bottom of the main window): the pupils of the timetables the courses
// dashboard sends, their count in the courses banner
// ("toolbar_cours_qrx_banner"), and two tools against the network's club
// site: the points update from its circuit-member exchange ("Club QRX") and
// the record page of the selected pupil ("Palmarès", over https).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "advGrid.h"
#include "advPanel.h"

class advContext;
class advToolBar;
class myBase;
class panelEleveQRX;
class sqlTable;

class advGridEleveQRX : public advGrid
{
public:
    explicit advGridEleveQRX(const advContext& context);
    ~advGridEleveQRX() override;

    // The pupils of the week booked on one of the timetables; false
    // (nothing changed) without lessons database.
    bool LoadEleves(const std::vector<int32_t>& slots);
    sqlTable* GetElevesTable() const { return m_table.get(); }

    // The standard menu at once (nothing is offered to the page first).
    void PopupContextMenu() override;

private:
    void OnSelectCell(wxGridEvent& event);
    void OnRangeSelect(wxGridRangeSelectEvent& event);
    void OnCellChanged(wxGridEvent& event);

    std::unique_ptr<sqlTable> m_table;
    panelEleveQRX* m_page = nullptr;
};

class panelEleveQRX : public advPanel
{
public:
    static const char* const PANE;   // "panel_eleve_qrx"
    static const char* const BANNER; // "toolbar_cours_qrx_banner"
    enum
    {
        ID_POINTS = 6000,
        ID_PALMARES = 6001
    };

    panelEleveQRX(const advContext& context, myBase* base);
    ~panelEleveQRX() override;

    // After a Yes, sends the keys of every pupil to the club site and
    // applies its answer; false when refused or nothing came back.
    bool UpdatePoints();
    // Opens the record page of the first selected pupil; false without
    // selection, without https club site, or when nothing could open it.
    bool OpenPalmares();
    // Tool "Palmarès" enabled with a selection only.
    void UpdateToolPalmares();

    advGridEleveQRX* GetGrid() const { return m_grid; }
    advToolBar* GetToolBar() const { return m_toolBar; }
    myBase* GetBase() const { return m_base.get(); }

private:
    void OnMiseAJourPoints(wxCommandEvent& event);
    void OnPalmares(wxCommandEvent& event);

    std::unique_ptr<myBase> m_base;
    advGridEleveQRX* m_grid = nullptr;
    advToolBar* m_toolBar = nullptr;
};

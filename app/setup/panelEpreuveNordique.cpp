/*
 * Builds one row of controls per race, moves values between those controls and a private copy of
 * the caller's base, and saves from that copy. The constructor loads the event's tables, hands the
 * base to the layout, loads the layout, adds the race rows, then transfers the data and binds the
 * handlers, and this order matters. Edited race fields travel through validators tied to table
 * cells, except the start time, which is carried by hand and compared with what m_shown remembers.
 * The slope list follows the place typed in the page and is reloaded each time it opens.
 */
#include "panelEpreuveNordique.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/utils.h>

#include "advAutoCompleteFrame.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advScrolledWindow.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTemplateMatrix.h"
#include "advTools.h"
#include "advValidator.h"
#include "luaAppConsole.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "setupPages.h"
#include "sqlData.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "vpeEditor.h"

namespace
{
// Comma-separated names of the Pistes columns handed to the slope combo. Each of them also has an
// entry in the constructor's table of labels and widths, so a column added here probably needs one
// there too.
const char* const kNordicSlopeColumns = "Matricule,Nom_station,Nom_piste,Discipline,Altitude_depart,Altitude_arrivee,"
                                        "Montee_denivele,Montee_totale,Longueur,Homologation_kvb,Homologation_fis";
// The order counts: the constructor and Save both take index 0 as individual, 1 as mass and 2 as
// alpine.
const char* const kStartRadios[] = {"radio_depart_individuel", "radio_depart_en_ligne", "radio_depart_alpin"};

} // namespace

// Copies the base rather than sharing it, so edits made here stay in the page's copy until Save.
// With a null base the constructor stops at once: no layout is loaded, no handler is bound and
// m_completion stays null.
panelEpreuveNordique::panelEpreuveNordique(const advContext& context, myBase* base)
    : advPanel(context), m_base(base ? std::make_unique<myBase>(*base) : nullptr)
{
    if (!m_base)
        return;
    m_event = m_base->GetCodeEvenement();
    // Needed before the race rows are built, because AddEpreuveRow reads it to decide on the two
    // shooting columns.
    m_biathlon = m_base->GetCodeActivite() == "BIATH";
    m_base->LoadEpreuve(m_event, -1);
    // Nulls the record before the load, so that values brought along in the copied base are not
    // taken for this event's. The null test on "Lieu" below depends on it.
    if (sqlTable* nordic = m_base->GetTable("Epreuve_Nordique"))
        nordic->GetRecord()->SetNull(-1, true);
    m_base->LoadEpreuveNordique(m_event, -1);
    sqlRecord* nordic = m_base->GetRecord("Epreuve_Nordique");
    const sqlRecord* event = m_base->GetRecord("Evenement");
    // An event with no place of its own starts from the station of its Evenement record. The
    // default only goes into the page's copy, and a place already stored is kept.
    if (nordic && nordic->IsNullByName("Lieu") && event)
        nordic->SetByName("Lieu", event->GetStringByName("Station"));

    // The pop-up is given this page as its parent and has to exist before the timing device field
    // is attached to it further down.
    m_completion = new advAutoCompleteFrame(advContext().SetParent(this));

    // The driver and the "activite" global are set before LoadTemplate, so that the layout finds
    // both while it loads.
    if (luaAppConsole* console = setupPages::SetDriver(GetTemplate(true), m_base.get()))
        console->SetGlobalString("activite", m_base->GetCodeActivite());
    LoadTemplate("./res/res.xml", "root/panel", "name", "epreuve_nordique");

    // The rows go in after the layout, which supplies "staticbox_epreuve", and before
    // TransferDataToWindow, which looks their pickers up by name.
    if (sqlTable* races = m_base->GetTable("Epreuve"))
    {
        races->SetColumnFormatByName("Heure_depart", kTimeFormat);
        for (int row = 0; row < races->GetNbRows(); ++row)
            AddEpreuveRow(row);
    }

    if (auto* combo = GetTemplateObject<advComboTable>("combo_piste"))
    {
        sqlTable* slopes = m_base->GetTable("Pistes");
        if (slopes)
        {
            // A null label keeps the column's present label, and a width of 0 keeps its present
            // width. So "Longueur" only gets the width 6, "Altitude_depart" only gets a label, and
            // "Nom_piste" gets both.
            const struct
            {
                const char* column;
                const char* label;
                int width;
            } shown[] = {{"Matricule", nullptr, 8},
                         {"Nom_station", "Station", 15},
                         {"Nom_piste", "Nom", 35},
                         {"Discipline", "Disc.", 4},
                         {"Categorie", "Catégorie", 0},
                         {"Altitude_depart", "Alt. Mini", 0},
                         {"Altitude_arrivee", "Alt. Maxi", 0},
                         {"Montee_denivele", "Montée Maxi", 0},
                         {"Montee_totale", "Montée Tot", 0},
                         {"Longueur", nullptr, 6},
                         {"Homologation_kvb", "H.KVB", 6},
                         {"Homologation_fis", "H.FIS", 6}};
            for (const auto& column : shown)
            {
                // The accented labels are UTF-8 literals, so they are converted explicitly instead
                // of through the current locale.
                if (column.label)
                    slopes->SetColumnLabelByName(column.column, wxString::FromUTF8(column.label));
                if (column.width > 0)
                    slopes->SetColumnWidthByName(column.column, column.width);
            }
            combo->SetTable(slopes, "Nom_piste", kNordicSlopeColumns);
        }
        RefreshPistes();
        // The drop-down event is a command event and climbs to the page, where the combo's id
        // picks it out. A focus event does not climb to parents, so the next handler is bound on
        // the combo itself.
        Bind(wxEVT_COMBOBOX_DROPDOWN, &panelEpreuveNordique::OnPisteDropDown, this, combo->GetId());
        combo->Bind(wxEVT_KILL_FOCUS, &panelEpreuveNordique::OnPisteKillFocus, this);
    }

    if (auto* device = GetTemplateObject<advSearchCtrlButton>("search_chrono"))
        if (sqlTable* devices = m_base->GetTableHomologationChrono())
        {
            device->SetButtonMode(advSearchCtrlButton::BUTTON_SINGLE);
            device->SetSelection(devices, "code", "code,label,company", wxString::FromUTF8("Liste des Chronomètres"));
            if (advSearchCtrl* field = device->GetSearchCtrl())
                field->SetAutoComplete(m_completion, "Chrono");
        }

    auto* individual = GetTemplateObject<wxRadioButton>(kStartRadios[0]);
    auto* mass = GetTemplateObject<wxRadioButton>(kStartRadios[1]);
    auto* alpine = GetTemplateObject<wxRadioButton>(kStartRadios[2]);
    // The start mode is only shown when all three buttons exist, the same condition Save uses
    // before writing it back.
    if (individual && mass && alpine)
    {
        // Without a nordic record the mode is worked out from an empty string. Whatever is neither
        // mass nor alpine selects the individual button, so one of the three is set in every case.
        const myHeaderRules::StartMode mode =
            myHeaderRules::StartModeOf(nordic ? nordic->GetStringByName("Depart") : wxString());
        (mode == myHeaderRules::StartMode::Mass     ? mass
         : mode == myHeaderRules::StartMode::Alpine ? alpine
                                                    : individual)
            ->SetValue(true);
    }

    if (auto* spin = GetTemplateObject<wxSpinCtrl>("spin_nb_phase"))
    {
        // A base that reports 0 runs shows 1, the lowest value of the range.
        spin->SetRange(1, 9);
        spin->SetValue(std::max(1, m_base->GetNombreDeManche()));
    }
    if (auto* scrolled = GetTemplateObject<advScrolledWindow>("scrolled_epreuves"))
        scrolled->SetVirtualSize(-1, 2000);

    setupPages::AddSaveCancelTools(GetTemplateObject<advToolBar>("tb"), "Annuler (Esc)", "Annuler");
    // Runs once the race rows exist: it sizes m_shown to the race table and records the time each
    // picker starts with.
    TransferDataToWindow();
    Fit();
    Centre(wxBOTH);

    // Toolbar clicks arrive as menu events in wxWidgets, which is why the two tools are bound with
    // wxEVT_MENU.
    Bind(wxEVT_MENU, &panelEpreuveNordique::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &panelEpreuveNordique::OnCancel, this, wxID_CANCEL);
    m_completion->Bind(advEVT_AUTOCOMPLETE, &panelEpreuveNordique::OnAutoComplete, this);
    // Activated last, when the handler that answers its requests is already bound.
    m_completion->SetActive(true);
}

panelEpreuveNordique::~panelEpreuveNordique()
{
    // This body runs before the members are destroyed, so the search fields are detached and the
    // layout gives up its driver while m_base still exists.
    setupPages::DetachSearchFields(GetTemplate(false));
    setupPages::ReleaseDriver(GetTemplate(false));
}

// Rows must be added in race order, since the race number is used directly as the matrix row. It
// does nothing when the table, the box, the matrix or the layout is missing, or when the row is
// out of range.
void panelEpreuveNordique::AddEpreuveRow(int row)
{
    sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    auto* box = GetTemplateObject<advStaticBox>("staticbox_epreuve");
    advTemplateConsole* layout = GetTemplate(false);
    advTemplateMatrix* matrix = box ? box->GetTemplateMatrix(false, layout) : nullptr;
    if (!races || !matrix || !layout || row < 0 || row >= races->GetNbRows())
        return;
    const int n =
        races->GetCellByName("Code_epreuve", row).IsEmpty() ? -1 : wxAtoi(races->GetCellByName("Code_epreuve", row));
    // The matrix row is appended before any cell is placed in it. Row 0 lies above the races:
    // after race 1 is added the matrix counts 2 rows, after race 2 it counts 3.
    matrix->AddRows(-1, 0, 1);
    // Races are numbered from 1 without gaps: race n is matrix row n.
    advTools::Assert(static_cast<int>(matrix->GetRowCount()) == n + 1);
    // Puts a control in this race's matrix row and registers it under a name carrying the race
    // number. Both transfer methods rebuild that name to find the start time picker, so the prefix
    // must match theirs.
    auto place = [&](wxWindow* control, int column, const wxString& name) {
        matrix->AddCellAt(control, n, column, n, column, 2);
        layout->SetObjectName(control, setupPages::Numbered(name, n));
    };
    // Ties a control to the cell's own data object, so a transfer of the box reads and writes the
    // race table without further code here.
    auto bound = [&](const char* column, const wxString& format) {
        return advValidator(races->GetCellDataByName(column, row), column, format, 0);
    };
    int column = 0;
    // These three are labels without a validator: they show the race but are not read back.
    for (const char* label : {"Code_categorie", "Sexe", "Distance"})
        place(setupPages::NewRowLabel(box, races->GetCellByName(label, row)), column++, wxString(label) + "_");
    auto* style = new advComboTable(advContext().SetParent(box));
    style->SetTable(m_base->GetTableStyleFond(), "Code", "Code, Nom");
    style->SetValidator(bound("Style", wxString()));
    place(style, column++, "Style_");
    for (const char* name : {"Point_haut", "Point_bas", "Montee_tot", "Montee_maxi"})
    {
        auto* field = new wxTextCtrl(box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_RIGHT,
                                     bound(name, wxString()));
        place(field, column++, wxString(name) + "_");
    }
    // The labels take columns 0 to 2, the style 3 and the four heights 4 to 7. The start time
    // therefore lands in column 8, or in column 10 when the two shooting fields come first.
    if (m_biathlon)
    {
        place(new wxTextCtrl(box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, bound("Tir", wxString())),
              column++, "Tir_");
        place(new wxTextCtrl(box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_RIGHT,
                             bound("Penalite_tir", wxString())),
              column++, "Penalite_tir_");
    }
    // The start time: a time of day in milliseconds, moved by the page.
    place(new advTimePickerCtrl(advContext().SetParent(box)), column, "Heure_depart_");
}

// Runs the validators first, then sets each start time picker by hand and remembers what it
// showed. TransferDataFromWindow needs that record to tell an untouched null time from one that
// was entered.
bool panelEpreuveNordique::TransferDataToWindow()
{
    const bool bound = advPanel::TransferDataToWindow();
    // The race controls are children of the box, so the box runs a transfer of its own besides the
    // panel's.
    if (auto* box = GetTemplateObject<wxWindow>("staticbox_epreuve"))
        box->TransferDataToWindow();
    const sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    if (!races)
        return bound;
    // Rebuilt on every transfer with one entry per table row. It is indexed by row, whereas the
    // pickers are named by race number.
    m_shown.assign(static_cast<size_t>(races->GetNbRows()), Shown());
    const int column = races->GetIndexColumn("Heure_depart");
    for (int row = 0; row < races->GetNbRows(); ++row)
    {
        const int n = wxAtoi(races->GetCellByName("Code_epreuve", row));
        auto* picker = GetTemplateObject<wxTimePickerCtrl>(setupPages::Numbered("Heure_depart_", n));
        if (!picker || column < 0)
            continue;
        Shown& shown = m_shown[static_cast<size_t>(row)];
        const sqlData* value = races->GetCellDataByName("Heure_depart", row);
        // No time: null, or the negative value a time without one is stored as.
        shown.null = !value || value->IsNull() || value->GetLong(0) < 0;
        // Like every picker, a null time shows the time of day, and stays
        // null when left as shown.
        const wxDateTime now = wxDateTime::Now();
        // A null time takes the current time of day in milliseconds: at 14:05:09 that is ((14 * 60
        // + 5) * 60 + 9) * 1000 = 50709000. Fractions of a second are left out, because the picker
        // could not give them back for the later comparison.
        shown.ms = shown.null ? ((now.GetHour() * 60 + now.GetMinute()) * 60 + now.GetSecond()) * 1000
                              : myHeaderRules::TimeOfDay(value->GetLong(0));
        // Splits the milliseconds again: 34200000 gives hour 9, minute 570 % 60 = 30 and second
        // 34200 % 60 = 0, so 09:30:00.
        picker->SetTime(shown.ms / 3600000, shown.ms / 60000 % 60, shown.ms / 1000 % 60);
    }
    return bound;
}

// The way back: validators write the bound cells, then the start times are read from the pickers
// and stored as milliseconds of the day.
bool panelEpreuveNordique::TransferDataFromWindow()
{
    const bool bound = advPanel::TransferDataFromWindow();
    if (auto* box = GetTemplateObject<wxWindow>("staticbox_epreuve"))
        box->TransferDataFromWindow();
    sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    if (!races)
        return bound;
    for (int row = 0; row < races->GetNbRows(); ++row)
    {
        const int n = wxAtoi(races->GetCellByName("Code_epreuve", row));
        auto* picker = GetTemplateObject<wxTimePickerCtrl>(setupPages::Numbered("Heure_depart_", n));
        // A row without a picker, or without a remembered time because no transfer to the window
        // has covered it, keeps its stored value.
        if (!picker || static_cast<size_t>(row) >= m_shown.size())
            continue;
        int hour = 0, minute = 0, second = 0;
        picker->GetTime(&hour, &minute, &second);
        const int ms = ((hour * 60 + minute) * 60 + second) * 1000;
        const Shown& shown = m_shown[static_cast<size_t>(row)];
        // A null time whose picker still shows the same second was not touched and stays null. If
        // 50709000 was shown, 14:05:09 leaves the cell null while 14:05:10 stores 50710000.
        // Without this test, saving would give a start time to races that have none.
        if (shown.null && ms == shown.ms)
            continue;
        if (sqlData* value = races->GetCellDataByName("Heure_depart", row))
            value->SetLong(ms);
    }
    return bound;
}

// Reloads the Pistes table for the place now in the "lieu" field, then refreshes the combo, in
// that order, so that the list is drawn from the new rows.
bool panelEpreuveNordique::RefreshPistes()
{
    auto* combo = GetTemplateObject<advComboTable>("combo_piste");
    wxObject* place = GetTemplateObject<wxObject>("lieu");
    if (!advTools::Assert(combo != nullptr && place != nullptr && m_base && m_base->GetTable("Pistes") != nullptr))
        return false;
    m_base->LoadPisteStation(advTemplate::GetValueOfObject(place), "NOR");
    combo->RefreshList();
    return true;
}

void panelEpreuveNordique::OnPisteDropDown(wxCommandEvent& event)
{
    // Reloading just before the list opens picks up a place edited since the last time. Skip then
    // lets the control carry on with its own handling.
    RefreshPistes();
    event.Skip();
}

// Copies the KVB homologation of the selected slope into the "homologation" field when the combo
// loses focus. With nothing selected, the field keeps its text.
void panelEpreuveNordique::OnPisteKillFocus(wxFocusEvent& event)
{
    auto* combo = GetTemplateObject<advComboTable>("combo_piste");
    const sqlTable* slopes = m_base ? m_base->GetTable("Pistes") : nullptr;
    const int row = combo ? combo->GetSelection() : -1;
    // The selection is used as a row of Pistes, a table that RefreshPistes reloads, so it is
    // checked against the present row count.
    if (slopes && row >= 0 && row < slopes->GetNbRows())
        setupPages::SetTextOf(GetTemplate(false), "homologation", slopes->GetCellByName("Homologation_kvb", row));
    // Focus events have to be skipped, or the native control misses its own focus handling.
    event.Skip();
}

void panelEpreuveNordique::OnAutoComplete(wxCommandEvent& event)
{
    // Only the "Chrono" column gets suggestions here. The lambda holds the event by reference, so
    // it must not be kept beyond this call.
    setupPages::Complete(m_completion, m_base.get(), event.GetString(), [this, &event](const wxString& column) {
        if (column == "Chrono")
            setupPages::CompleteDevices(*m_completion, *m_base, event.GetString());
    });
}

// Brings the window's values into the page's base, adds the start mode and the run count, which
// have no validator here, and returns the result of SaveNordic.
bool panelEpreuveNordique::Save()
{
    if (!m_base)
        return false;
    // Has to come first, because SaveNordic works from m_base and not from the controls.
    TransferDataFromWindow();
    const auto* individual = GetTemplateObject<wxRadioButton>(kStartRadios[0]);
    const auto* mass = GetTemplateObject<wxRadioButton>(kStartRadios[1]);
    const auto* alpine = GetTemplateObject<wxRadioButton>(kStartRadios[2]);
    // If a button or the record is missing, "Depart" keeps the value it was loaded with.
    if (individual && mass && alpine)
        if (sqlRecord* nordic = m_base->GetRecord("Epreuve_Nordique"))
            nordic->SetByName("Depart",
                              myHeaderRules::DepartOf(mass->GetValue()     ? myHeaderRules::StartMode::Mass
                                                      : alpine->GetValue() ? myHeaderRules::StartMode::Alpine
                                                                           : myHeaderRules::StartMode::Individual));
    // A layout without the spin control saves the base's own run count, raised to at least 1.
    int runs = std::max(1, m_base->GetNombreDeManche());
    if (const auto* spin = GetTemplateObject<wxSpinCtrl>("spin_nb_phase"))
        runs = spin->GetValue();
    return myHeaderRules::SaveNordic(*m_base, m_event, runs);
}

// Asks the enclosing dialog to save instead of calling this page's Save directly. Nothing happens
// when the page has no such dialog.
void panelEpreuveNordique::OnSave(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(GetParent()))
        editor->Save();
}

void panelEpreuveNordique::OnCancel(wxCommandEvent&)
{
    // The search fields are detached before the dialog's modal loop ends. The destructor detaches
    // them again, so that call has to accept being repeated.
    setupPages::DetachSearchFields(GetTemplate(false));
    if (advDialog* editor = advDialog::FindDialog(GetParent()))
        editor->EndModal(wxID_CANCEL);
}

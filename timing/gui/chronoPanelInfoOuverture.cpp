/*
 * Fills the text objects of a page layout with the forerunner and the medal thresholds. The
 * constructor requests both tables first, gives the layout the number of medal columns, loads it,
 * and only then writes the texts, since the objects exist only once the layout is loaded. Later
 * notifications request the tables again and rewrite the same objects without loading the layout
 * anew. The tables live in local replies, so they are used only while the requesting method runs.
 */
#include "chronoPanelInfoOuverture.h"

#include <wx/sizer.h>

#include "advAuiFrame.h"
#include "advContext.h"
#include "advString.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "chronoNotify.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "sqlTable.h"
#include "vpeBanner.h"
#include "vpeObject.h"

namespace
{
// The order matters: ShowForerunner reads these by index, 0 for the names, 1 for the handicap, 2
// for the time and 3 for the base time.
const wxString kForerunnerTexts[] = {"ouvreur_identite", "ouvreur_handicap", "ouvreur_tps", "ouvreur_base"};

// Gives null alike for a missing layout, a missing object and an object that is not a text, so
// callers need a single test.
vpeObjectText* TextObject(advTemplateConsole* layout, const wxString& name)
{
    return layout ? dynamic_cast<vpeObjectText*>(layout->GetObjText(name)) : nullptr;
}
} // namespace

chronoPanelInfoOuverture::chronoPanelInfoOuverture(const advContext& context) : advPanel(context)
{
    m_banner = new vpeBanner(advContext().SetParent(this).SetName("chrono_info_ouverture"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_banner, 1, wxEXPAND);
    SetSizer(sizer);

    luaTable forerunners, medals;
    // Both requests precede the loading of the layout because the layout depends on the medal
    // table's column count.
    const bool hasForerunner = Request(chronoNotify::FORERUNNER_LOAD, forerunners);
    const bool hasMedals = Request(chronoNotify::MEDALS_LOAD, medals);
    sqlTable* medalTable = hasMedals ? medals.GetSqlTable("medals") : nullptr;
    advTemplateConsole* layout = m_banner->GetEditor()->GetTemplate(true);
    // The global has to be set before the XML is loaded, or the layout's code would not find it.
    // Without a medal table it is left unset.
    if (luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr; console && medalTable)
        console->SetGlobalInt("nb_columns", medalTable->GetNbColumns());
    if (layout)
        layout->LoadTemplateXML("./res/res.xml", "root/panel", "name", "chrono_info_ouverture");
    if (hasForerunner)
        ShowForerunner(forerunners.GetSqlTable("forerunner"));
    if (medalTable)
        ShowMedals(medalTable);
    m_banner->FitInside();
    if (advNotificationServer* bus = Bus())
        bus->BindNotify(chronoNotify::FORERUNNER_BEST_BASE_TIME, this,
                             &chronoPanelInfoOuverture::OnForerunnerBestBaseTime);
}

chronoPanelInfoOuverture::~chronoPanelInfoOuverture()
{
    // Found again: a frame being destroyed has let its bus go already.
    if (advNotificationServer* bus = Bus())
        bus->UnbindObject(this);
}

advNotificationServer* chronoPanelInfoOuverture::Bus()
{
    advAuiFrame* frame = advAuiFrame::FindAuiFrame(this);
    return frame ? frame->GetNotificationServer() : nullptr;
}

// True only when a bus exists and the send returns more than 0. Callers still test the table they
// want, as an answer may come without it.
bool chronoPanelInfoOuverture::Request(const wxString& key, luaTable& reply)
{
    advNotificationServer* bus = Bus();
    // The timing window of this workstation answers; nothing is relayed.
    return bus && bus->SendNotify(key, nullptr, &reply, false) > 0;
}

// The two tables are independent: when one request fails, its texts keep what they showed and the
// other is still updated.
void chronoPanelInfoOuverture::Refresh()
{
    luaTable forerunners;
    if (Request(chronoNotify::FORERUNNER_LOAD, forerunners))
        if (sqlTable* table = forerunners.GetSqlTable("forerunner"))
            ShowForerunner(table);
    luaTable medals;
    if (Request(chronoNotify::MEDALS_LOAD, medals))
        if (sqlTable* table = medals.GetSqlTable("medals"))
            ShowMedals(table);
}

bool chronoPanelInfoOuverture::OnForerunnerBestBaseTime(const wxString&, luaTable*, luaTable*)
{
    Refresh();
    return true;
}

luaAppConsole* chronoPanelInfoOuverture::GetLayoutConsole() const
{
    advTemplateConsole* layout = m_banner->GetEditor()->GetTemplate(false);
    return layout ? layout->GetLuaConsole(false) : nullptr;
}

bool chronoPanelInfoOuverture::HasObject(const wxString& name) const
{
    return TextObject(m_banner->GetEditor()->GetTemplate(false), name) != nullptr;
}

wxString chronoPanelInfoOuverture::GetObjectText(const wxString& name) const
{
    vpeObjectText* text = TextObject(m_banner->GetEditor()->GetTemplate(false), name);
    return text ? text->GetText() : wxString();
}

// All four objects are needed before anything is written, so a layout lacking one of them leaves
// the others unchanged.
void chronoPanelInfoOuverture::ShowForerunner(sqlTable* table)
{
    advTemplateConsole* layout = m_banner->GetEditor()->GetTemplate(false);
    vpeObjectText* texts[4] = {};
    for (int i = 0; i < 4; ++i)
        texts[i] = TextObject(layout, kForerunnerTexts[i]);
    if (!advTools::Assert(table != nullptr && texts[0] && texts[1] && texts[2] && texts[3]))
        return;
    // Reads row 0 in the column's own format, so that times appear as times and not as raw
    // numbers. It may be called only when the table has a row.
    const auto cell = [table](const char* column) {
        return table->GetCellByName(column, 0, table->GetColumnFormatByName(column));
    };
    // A table without rows means there is no forerunner, and the four texts are emptied so that
    // the previous one does not stay on show.
    const bool row = table->GetNbRows() > 0;
    texts[0]->SetText(row ? cell("Nom") + " " + cell("Prenom") : wxString());
    texts[1]->SetText(row ? cell("Handicap") : wxString());
    texts[2]->SetText(row ? cell("Tps") : wxString());
    texts[3]->SetText(row ? cell("Base") : wxString());
    for (vpeObjectText* text : texts)
        m_banner->GetEditor()->GetEngine()->RefreshObject(*text, true);
}

void chronoPanelInfoOuverture::ShowMedals(sqlTable* table)
{
    advTemplateConsole* layout = m_banner->GetEditor()->GetTemplate(false);
    if (!advTools::Assert(table != nullptr))
        return;
    // An object the layout does not have is skipped, so a table with more columns than the layout
    // has places fills those that exist.
    const auto write = [this, layout](const wxString& name, const wxString& value) {
        if (vpeObjectText* text = TextObject(layout, name))
        {
            text->SetText(value);
            m_banner->GetEditor()->GetEngine()->RefreshObject(*text, true);
        }
    };
    // For column 2 this writes "label2", "pourcentage2" and "temps2". A table with one row writes
    // no time, and an empty one writes labels only.
    for (int i = 0; i < table->GetNbColumns(); ++i)
    {
        const wxString n = advString::FromInt(i);
        write("label" + n, table->GetColumnLabel(i));
        if (table->GetNbRows() >= 1)
            write("pourcentage" + n, table->GetCell(i, 0));
        if (table->GetNbRows() >= 2)
            write("temps" + n, table->GetCell(i, 1));
    }
}

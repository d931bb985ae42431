/*
 * Fills six text objects of a page layout with the counts of a run. The constructor loads the
 * layout, requests the first counts and then binds OnStatRanking; both ways end in ShowCounts,
 * which needs the layout to be loaded already.
 */
#include "chronoPanelStatRanking.h"

#include <wx/sizer.h>

#include "advAuiFrame.h"
#include "advContext.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "chronoNotify.h"
#include "luaTable.h"
#include "vpeBanner.h"
#include "vpeObject.h"

using N = chronoNotify;

wxIMPLEMENT_DYNAMIC_CLASS(chronoPanelStatRanking, advPanel);

namespace
{
// Each name serves twice: as the field of the record and as the name of the text object in the
// layout.
const char* const kCounters[] = {"total", "ok", "dns", "dnf", "dsq", "ko"};
}

chronoPanelStatRanking::chronoPanelStatRanking(const advContext& context) : advPanel(context)
{
    m_banner = new vpeBanner(advContext().SetParent(this).SetName("chrono_stat_ranking"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_banner, 1, wxEXPAND);
    SetSizer(sizer);
    if (advTemplateConsole* layout = m_banner->GetEditor()->GetTemplate(true))
        layout->LoadTemplateXML("./res/res.xml", "root/panel", "name", "chrono_stat_ranking");
    m_banner->FitInside();
    advNotificationServer* bus = Bus();
    // Without a bus the pane keeps the bare layout and receives no counts.
    if (!bus)
        return;
    luaTable reply;
    if (bus->SendNotify(N::STAT_RANKING_LOAD, nullptr, &reply, true, 0, true) > 0)
        ShowCounts(&reply);
    bus->BindNotify(N::STAT_RANKING, this, &chronoPanelStatRanking::OnStatRanking);
}

// The bus holds bindings to this object, so they are removed before it disappears; otherwise a
// later announcement would call a destroyed pane.
chronoPanelStatRanking::~chronoPanelStatRanking()
{
    if (advNotificationServer* bus = Bus())
        bus->UnbindObject(this);
}

advNotificationServer* chronoPanelStatRanking::Bus() const
{
    // The search takes a non-const window, hence the cast in this const method.
    advAuiFrame* frame = advAuiFrame::FindAuiFrame(const_cast<chronoPanelStatRanking*>(this));
    return frame ? frame->GetNotificationServer() : nullptr;
}

bool chronoPanelStatRanking::OnStatRanking(const wxString& key, luaTable* record, luaTable*)
{
    advTools::Assert(key == N::STAT_RANKING);
    return ShowCounts(record);
}

bool chronoPanelStatRanking::ShowCounts(luaTable* record)
{
    advTemplateConsole* layout = m_banner ? m_banner->GetEditor()->GetTemplate(false) : nullptr;
    if (!advTools::Assert(Bus() != nullptr && record != nullptr && layout != nullptr))
        return false;
    // Each impulse announces the counts again: only a count that changed is
    // repainted.
    for (const char* name : kCounters)
        if (auto* text = dynamic_cast<vpeObjectText*>(layout->GetObjText(advString::WidenAscii(name))))
        {
            // Compared as text with what is displayed: a count going from 12 to 12 costs no
            // repaint, and a missing field shows "0".
            const wxString shown = advString::FromInt(N::ReadInt(*record, name, 0));
            if (text->GetText() == shown)
                continue;
            text->SetText(shown);
            text->Refresh(true);
        }
    return true;
}

// Reads back the displayed text, not a stored number, so it follows whatever ShowCounts last
// wrote.
wxString chronoPanelStatRanking::GetCountText(const wxString& name) const
{
    advTemplateConsole* layout = m_banner ? m_banner->GetEditor()->GetTemplate(false) : nullptr;
    auto* text = layout ? dynamic_cast<vpeObjectText*>(layout->GetObjText(name)) : nullptr;
    return text ? text->GetText() : wxString();
}

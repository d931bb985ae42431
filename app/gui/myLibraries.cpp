/*
 * Holds the start-up table of libraries and runs their installers. InstallAll walks the whole
 * table, while Install first checks the asked names against it and then walks it the same way, so
 * the table's order decides in both cases. The installers return nothing, so neither function can
 * report that one of them failed.
 */
#include "myLibraries.h"

#include <algorithm>

#include "advAuiManager.h"
#include "advGrid.h"
#include "advGridDialogs.h"
#include "advGuiLibrary.h"
#include "advMessageLibrary.h"
#include "advPickLibrary.h"
#include "advSearchCtrl.h"
#include "advTemplate.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "advWindowLibrary.h"
#include "chronoPanelOrder.h"
#include "chronoPanelPassage.h"
#include "dialogFilterConcurrent.h"
#include "dialogPenaParam.h"
#include "myPanelEdition.h"
#include "luaAppLibrary.h"
#include "luaDevice.h"
#include "luaGraphics.h"
#include "luaPage.h"
#include "luaTemplate.h"
#include "luaWnd.h"
#include "myApp.h"
#include "myAppLuaWnd.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myJobPane.h"
#include "myChronoForerunner.h"
#include "myChronoStatRanking.h"
#include "myXmlProtocol.h"
#include "sqlRankingStatus.h"
#include "vpeWndLibrary.h"

namespace
{
// The order counts where an installer wraps what is already in place: timing_forerunner and
// timing_stat_ranking both take the current side pane maker as the fallback for names they do not
// handle. The lambda in the first entry captures nothing, so it converts to the plain function
// pointer of `install`.
constexpr myLibrary kLibraries[] = {
    {"sql_table", [] { sqlRankingStatus::Load(); }},
    {"lua_graphics", &luaGraphics::Install},
    {"lua_page", &luaPage::Install},
    {"adv_template", &advTemplateConsole::InitTables},
    {"lua_template", &luaTemplate::Install},
    {"adv_gui", &advGuiLibrary::Install},
    {"adv_window", &advWindowLibrary::Install},
    {"adv_grid", &advGrid::RegisterConstruction},
    {"adv_complete", &advSearchCtrl::RegisterConstruction},
    {"adv_pick", &advPickLibrary::Install},
    {"adv_message", &advMessageLibrary::Install},
    {"adv_aui", &advAuiManager::InitPaneAttributes},
    {"vpe_wnd", &vpeWndLibrary::Install},
    {"lua_app", &luaAppLibrary::Install},
    {"lua_wnd", &luaWnd::Install},
    {"lua_device", &luaDevice::Install},
    {"adv_template_wnd", &advTemplate::Install},
    {"adv_grid_dialogs", &advGridDialogs::Install},
    {"compdb", &myBase::InstallLuaLibrary},
    {"compdb_jobs", &myBase::InstallFixationJob},
    {"appcore", &myBaseContext::InstallSecretProtection},
    {"compdb_rankings", &myBase::InstallRankingBuilders},
    {"appcore_upload", &myBaseContext::InstallUploadAccount},
    {"appcore_xml", &myXmlProtocol::Install},
    {"appgui", &myAppLuaWnd::Install},
    {"appgui_context", &myApp::InstallContextQueries},
    {"appgui_filters", &dialogFilterConcurrent::Install},
    {"appgui_penalty", &dialogPenaParam::Install},
    {"appgui_edition", &myPanelEdition::Install},
    {"timing_panes", &chronoPanelPassage::InstallMaker},
    {"compdb_downloads", &myBase::InstallDownloadJobs},
    {"appcore_download", &myBaseContext::InstallDownloadSites},
    {"appgui_jobpane", &myJobPane::Install},
    {"appgui_chrono_commands", &myAuiFrameChrono::InstallCommands},
    {"timing_forerunner", &myChronoForerunner::Install},
    {"appcore_web_services", &myBaseContext::InstallWebServices},
    {"timing_order_panes", &chronoPanelOrder::InstallMaker},
    {"timing_stat_ranking", &myChronoStatRanking::Install},
};

// Compares characters, not addresses, since the C string is turned into a string_view first.
bool Named(const myLibrary& library, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), std::string_view(library.name)) != names.end();
}
} // namespace

// The span points at a table with static storage, so it stays valid for the whole run.
std::span<const myLibrary> myLibraries::All() { return kLibraries; }

void myLibraries::InstallAll()
{
    for (const myLibrary& library : kLibraries)
        library.install();
}

bool myLibraries::Install(std::initializer_list<std::string_view> names)
{
    // All names are checked before anything is installed, so an unknown one at the end of the list
    // cannot leave the earlier ones installed.
    for (std::string_view name : names)
        if (!advTools::Assert(std::any_of(std::begin(kLibraries), std::end(kLibraries),
                                          [name](const myLibrary& library) { return name == library.name; })))
            return false;
    // The table drives the loop, not the request: {"adv_pick", "lua_page"} installs lua_page
    // first, and a name given twice is installed once. An empty list installs nothing and gives
    // true.
    for (const myLibrary& library : kLibraries)
        if (Named(library, names))
            library.install();
    return true;
}

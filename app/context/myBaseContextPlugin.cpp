// The federation plug-in library: an outside shared library loaded by path
// on first use and called through plain C entry points looked up by name.
// Handles are passed at their full width (pointers), texts as Windows-1252
// bytes valid for the call only.
#include <cerrno>
#include <climits>
#include <string>

#include <unistd.h>

#include <wx/dynlib.h>
#include <wx/log.h>

#include "advCharset.h"
#include "advTools.h"
#include "myBaseContext.h"
#include "sqlMySQL.h"

namespace
{
using ConnectEntry = int (*)(void*);
using EventEntry = int (*)(void*, int);
using TextEntry = int (*)(void*, int, const char*);

// The working folder, given back as it was whatever the call did with it.
class WorkingFolderGuard
{
public:
    WorkingFolderGuard()
    {
        std::string buffer(PATH_MAX, '\0');
        if (getcwd(buffer.data(), buffer.size()))
            m_folder = buffer.c_str();
    }
    ~WorkingFolderGuard()
    {
        if (!m_folder.empty())
            advTools::Assert(chdir(m_folder.c_str()) == 0);
    }
    WorkingFolderGuard(const WorkingFolderGuard&) = delete;
    WorkingFolderGuard& operator=(const WorkingFolderGuard&) = delete;

private:
    std::string m_folder;
};
} // namespace

bool myBaseContext::LoadPlugin()
{
    if (m_plugin)
        return true;
    auto library = std::make_unique<wxDynamicLibrary>();
    // A failed load is reported by the window library's log.
    if (!library->Load(m_pluginPath, wxDL_NOW | wxDL_VERBATIM))
        return false;
    m_plugin = std::move(library);
    if (auto* mysql = dynamic_cast<sqlMySQL*>(m_current))
        PluginConnectMySQL(mysql->GetHandle());
    return true;
}

bool myBaseContext::UnloadPlugin()
{
    if (!m_plugin)
        return false;
    m_plugin.reset();
    return true;
}

int myBaseContext::CallPlugin(const char* name, const std::function<int(void*)>& call)
{
    if (!m_plugin)
        return -1;
    void* entry = m_plugin->RawGetSymbol(name);
    if (!entry)
        return -1;
    WorkingFolderGuard folder;
    return call(entry);
}

int myBaseContext::PluginConnectMySQL(void* connection)
{
    return CallPlugin("connectMySQL", [connection](void* entry) {
        return reinterpret_cast<ConnectEntry>(entry)(connection);
    });
}

namespace
{
std::function<int(void*)> EventCall(void* window, int event)
{
    return [window, event](void* entry) { return reinterpret_cast<EventEntry>(entry)(window, event); };
}

std::function<int(void*)> TextCall(void* window, int event, const wxString& text)
{
    return [window, event, text](void* entry) {
        const std::string bytes = advCharset::ToCP1252(text, '?');
        return reinterpret_cast<TextEntry>(entry)(window, event, bytes.c_str());
    };
}
} // namespace

int myBaseContext::PluginDupliFusion(void* window, int event)
{
    return LoadPlugin() ? CallPlugin("dupliFusion", EventCall(window, event)) : -1;
}

int myBaseContext::PluginEdition(void* window, int event)
{
    return LoadPlugin() ? CallPlugin("edition", EventCall(window, event)) : -1;
}

int myBaseContext::PluginSendClubQRX(void* window, int event)
{
    return LoadPlugin() ? CallPlugin("sendClubQRX", TextCall(window, event, GetCodeEcoleQRX())) : -1;
}

int myBaseContext::PluginShowConcurRelais(void* window, int event)
{
    return LoadPlugin() ? CallPlugin("showConcurRelais", EventCall(window, event)) : -1;
}

int myBaseContext::PluginShowParamKVB(void* window, int event, const wxString& activity)
{
    return LoadPlugin() ? CallPlugin("showParamKVB", TextCall(window, event, activity)) : -1;
}

int myBaseContext::PluginStartlist(void* window, int event)
{
    return LoadPlugin() ? CallPlugin("startlist", EventCall(window, event)) : -1;
}

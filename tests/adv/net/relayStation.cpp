// One workstation of the relay as a program of its own, so that the tests run
// several of them side by side. Its settings come as an XML text argument;
// it reports on its standard output and takes commands on its standard input,
// one line each.
//   out: "listening <port>"          its relay server listens
//        "line <type> <text>"        a line of its message panel
//        "got <key> <bib> <socket>"  a notification from another workstation
//   in:  "send <key> <bib> [<passage>]"  sends a notification on its bus, relaying on
//        "quit" (or the end of the input)
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advNotificationRelay.h"
#include "advNotificationServer.h"
#include "advSocketServer.h"
#include "advXmlDocument.h"
#include "luaTable.h"

namespace
{
void Out(const wxString& line)
{
    const wxScopedCharBuffer bytes = line.utf8_str();
    std::fwrite(bytes.data(), 1, bytes.length(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Lines : public advMessage
{
public:
    void AddLine(const wxString& text, int type) override { Out(wxString::Format("line %d ", type) + text); }
    void AddLines(const wxArrayString& texts) override
    {
        for (const wxString& t : texts)
            AddLine(t, advMESSAGE_PLAIN);
    }
    wxString GetProgression() const override { return wxString(); }
    void SetProgression(const wxString&) override {}
    void Clear() override {}
    void SetCancelled(bool) override {}
    bool IsRunning() const override { return true; }
};

// The workstation stands in for the application: its bus's relay hook hands
// notifications to its relay, and notifications from other workstations
// reach its bus, whose subscriber reports them.
class Station : public advNotificationRelayHost, public advAppServices
{
public:
    explicit Station(const wxString& settings) : relay(this)
    {
        loaded = document.LoadFromString(settings);
        bus.BindNotifyHandler("<*>", this, nullptr, [](const wxString& key, luaTable* payload, luaTable*) {
            if (payload && payload->GetBool("socket"))
                Out(wxString::Format("got %s %d 1", key, payload->GetInt("bib")));
            return false;
        });
        m_previous = Install(this);
    }
    ~Station() override { Install(m_previous); }

    wxEvtHandler* GetRelayEventHandler() override { return &owner; }
    advXmlDocument* GetRelaySettings() override { return &document; }
    advMessage* GetRelayMessage() override { return &lines; }
    int GetRelayTrace() override { return 0; }
    advNotificationServer* GetRelayBus() override { return &bus; }

    advMessage* GetMainMessageSink() override { return &lines; }
    int GetTraceFlags() const override { return 0; }
    void RelayNotification(const wxString& key, luaTable* payload) override { relay.RelayNotify(key, payload); }

    // False to stop.
    bool Command(const wxString& line)
    {
        wxStringTokenizer words(line, " ");
        const wxString verb = words.GetNextToken();
        if (verb == "send")
        {
            const wxString key = words.GetNextToken();
            luaTable payload;
            payload.SetInt("bib", wxAtoi(words.GetNextToken()));
            if (words.HasMoreTokens())
                payload.SetInt("passage", wxAtoi(words.GetNextToken()));
            bus.SendNotify(key, &payload);
        }
        return verb != "quit";
    }

    wxEvtHandler owner;
    advXmlDocument document;
    Lines lines;
    bool loaded = false;
    advNotificationServer bus{nullptr};
    advNotificationRelay relay;

private:
    advAppServices* m_previous = nullptr;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    wxSetAssertHandler(nullptr);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    {
        Station station(wxString::FromUTF8(argv[1]));
        if (!station.loaded)
            return 2;
        if (station.relay.StartNotificationServer())
            Out(wxString::Format("listening %d", station.relay.GetNotificationServer()->GetPort()));
        station.relay.StartNotificationClient();
        std::string input;
        bool running = true;
        while (running)
        {
            loop.DispatchTimeout(5);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (::poll(&in, 1, 0) != 1)
                continue;
            char block[512];
            const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
            if (n <= 0)
                break;
            input.append(block, static_cast<size_t>(n));
            for (size_t end; running && (end = input.find('\n')) != std::string::npos;)
            {
                running = station.Command(wxString::FromUTF8(input.data(), end));
                input.erase(0, end + 1);
            }
        }
    }
    return 0;
}

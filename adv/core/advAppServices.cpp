/*
 * Answers the lower layers' questions by looking up the registered application at each call and
 * forwarding to its virtual methods, so a change of registration takes effect at once. ReportLine
 * builds on MessageMain and turns to the log when that gives no sink.
 */
#include "advAppServices.h"

#include <wx/log.h>

#include "advMessage.h"

advMessage* advAppServices::MessageMain()
{
    advAppServices* services = Get();
    return services ? services->GetMainMessageSink() : nullptr;
}

int advAppServices::Trace()
{
    advAppServices* services = Get();
    return services ? services->GetTraceFlags() : 0;
}

wxString advAppServices::Version()
{
    advAppServices* services = Get();
    return services ? services->GetVersionText() : wxString();
}

advXmlDocument* advAppServices::Settings()
{
    advAppServices* services = Get();
    return services ? services->GetSettingsDocument() : nullptr;
}

int advAppServices::DisplayClass(const wxWindow* window)
{
    advAppServices* services = Get();
    return services ? services->GetDisplayClass(window) : 0;
}

bool advAppServices::FrameCommand(luaTable* payload, luaTable* reply)
{
    advAppServices* services = Get();
    return services && services->ForwardCommand(payload, reply);
}

void advAppServices::ReportLine(const wxString& text, int type)
{
    if (advMessage* sink = MessageMain())
    {
        sink->AddLine(text, type);
        return;
    }
    // A type other than error or warning is logged as a plain message. The text goes in as an
    // argument, so a percent sign in it is not read as a format.
    switch (type)
    {
    case advMESSAGE_ERROR:
        wxLogError("%s", text);
        break;
    case advMESSAGE_WARNING:
        wxLogWarning("%s", text);
        break;
    default:
        wxLogMessage("%s", text);
        break;
    }
}

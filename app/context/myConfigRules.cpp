/*
 * Links the names of configuration entries to the places in the settings document where their
 * values live, and converts between shown and stored texts. FindRow gives a Row, whose form then
 * steers StoredValue and whose check steers IsAccepted and ShownAfterRefusal. ReadNetwork and
 * ReadPrinting go the other way, from the document to plain numbers, with a default for what is
 * absent. The last functions find or create the lessons nodes and build the service addresses from
 * their attributes. The only lasting state is two constant tables built on first use.
 */
#include "myConfigRules.h"

#include <cstdint>

#include <wx/xml/xml.h>

#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"

namespace myConfigRules
{
namespace
{
const char* const kLessonsNode = "main/database_qrx";
const char* const kLessonsWebNode = "main/database_qrx/qrx_Zelk";
const char* const kServicePath = "/qrxski/qrxskiservice.svc";

Row Make(Target target, const wxString& section = wxString(), const wxString& attribute = wxString())
{
    Row row;
    row.target = target;
    row.section = section;
    row.attribute = attribute;
    return row;
}

Row Setting(const wxString& section, const wxString& attribute, int restart = RESTART_NONE, Check check = Check::None)
{
    Row row = Make(Target::Setting, section, attribute);
    row.restart = restart;
    row.check = check;
    return row;
}

struct NamedRow
{
    wxString name;
    Row row;
};

// Built on the first call and kept for the whole run, so the reference stays valid. FindRow takes
// the first entry of a given name, so names must stay distinct.
const std::vector<NamedRow>& ExactRows()
{
    static const std::vector<NamedRow> rows = [] {
        std::vector<NamedRow> out;
        Row activation = Make(Target::LessonsMode, wxString(), "name");
        activation.group = {"url_Zelk", "endPoint_soapZelk"};
        out.push_back({"soapZelk_activation", activation});
        out.push_back({"endPoint_soapZelk", Make(Target::LessonsAttribute, wxString(), "endpoint")});
        out.push_back({"url_Zelk", Make(Target::LessonsAttribute, wxString(), "url")});
        out.push_back({"qrx_nom", Make(Target::School)});
        out.push_back({"qrx_code", Make(Target::School)});
        out.push_back({"qrx_signature", Make(Target::School)});
        out.push_back({"soft_saison", Make(Target::Season, "option", "soft_saison")});
        out.push_back({"env_trace", Make(Target::Trace, "option", "trace")});
        out.push_back({"env_display_gesture", Make(Target::DisplayGesture, "option", "display_gesture")});
        Row displayClass = Make(Target::DisplayClass, "option", "display_class");
        displayClass.form = Form::ChoiceIndex;
        out.push_back({"env_display_class", displayClass});
        out.push_back({"env_admin", Make(Target::Admin, "option", "admin")});
        out.push_back({"env_admin_new", Make(Target::AdminCode, "option", "admin")});
        out.push_back({"cipher_pwd", Make(Target::CipherPassword)});
        // Read with the same index as NetworkLinks(), so both must keep the same order and length:
        // a link added there needs its flag here, or restarts[n] reads past the end.
        const int restarts[] = {RESTART_WEBSOCKET_SERVER, RESTART_WEBSOCKET_CLIENT, RESTART_NOTIFICATION_SERVER,
                                RESTART_NOTIFICATION_CLIENT};
        for (size_t n = 0; n < NetworkLinks().size(); ++n)
        {
            const NetworkLink& link = NetworkLinks()[n];
            const wxString node = link.node;
            Row on = Setting(node, "activation", restarts[n]);
            // Names are composed from the node: "websocket_port" stands for the attribute "port"
            // of the node "websocket". The group must use the same names as the rows added below.
            on.group = {node + "_hostname", node + "_port"};
            if (link.hasFilter)
                on.group.push_back(node + "_filter");
            out.push_back({node + "_activation", on});
            out.push_back({node + "_hostname", Setting(node, "hostname", restarts[n])});
            out.push_back({node + "_port", Setting(node, "port", restarts[n], Check::Port)});
            if (link.hasFilter)
            {
                Row filter = Setting(node, "filter", restarts[n]);
                filter.form = Form::ChoiceIndex;
                out.push_back({node + "_filter", filter});
            }
        }
        // Gives eight rows; "first_margin_left", for example, leads to the attribute "left" of
        // "edition/first_margin".
        for (const char* margin : {"first_margin", "margin"})
            for (const char* side : {"left", "right", "top", "bottom"})
                out.push_back({wxString(margin) + "_" + side,
                               Setting(wxString("edition/") + margin, side, RESTART_NONE, Check::Margin)});
        Row size = Setting("edition/paper", "size");
        // "A4" is stored as "a4", the same spelling as ReadPrinting's default.
        size.form = Form::Lower;
        out.push_back({"paper_size", size});
        Row orientation = Setting("edition/paper", "orientation");
        orientation.form = Form::Orientation;
        out.push_back({"paper_orientation", orientation});
        return out;
    }();
    return rows;
}

// No prefix is the beginning of another, so their order does not matter.
const std::pair<const char*, const char*> kScenarioPrefixes[] = {
    {"name_scenario_Zelk_", "nom"},      {"nature_scenario_Zelk_", "nature"},         {"rdv_scenario_Zelk_", "rdv"},
    {"niveau_scenario_Zelk_", "niveau"}, {"specialite_scenario_Zelk_", "specialite"},
};

// Plain decimal text; margins use it as well as ports.
wxString PortText(int port)
{
    return advString::FromInt(port);
}
} // namespace

const std::vector<NetworkLink>& NetworkLinks()
{
    static const std::vector<NetworkLink> links = {
        {"websocket", "Serveur WebSocket", 20000, false},
        {"websocket_client", "Client WebSocket", 20000, false},
        {"socket_server_notification", "Serveur de Notification", 9000, false},
        {"socket_client_notification", "Client de Notification", 9000, true},
    };
    return links;
}

// Exact names come first, then the scenario prefixes: "nature_scenario_Zelk_3" gives the attribute
// "nature" with scenario 3. An unknown name gets a default Row, not an error.
Row FindRow(const wxString& name)
{
    for (const NamedRow& exact : ExactRows())
        if (exact.name == name)
            return exact.row;
    for (const auto& [prefix, attribute] : kScenarioPrefixes)
    {
        if (!name.StartsWith(prefix))
            continue;
        wxString rest = name;
        rest.Replace(prefix, wxString());
        Row row = Make(Target::Scenario, wxString(), attribute);
        row.scenario = LeadingInt(rest);
        return row;
    }
    return Row();
}

// Reads digits from the first character and stops at anything else, so "80mm" gives 80, while a
// sign or a leading blank ends the reading at once. The value is held in 64 bits to be capped
// before narrowing: "3000000000" becomes 2147483647.
int LeadingInt(const wxString& text)
{
    wxString digits;
    for (const wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            break;
        digits += c;
    }
    const int64_t value = advString::LeadingInteger(digits);
    return value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
}

wxString ValueText(const wxString& fullValue, bool isBoolean)
{
    // Only "true", in any case, is rewritten; every other text passes as it is.
    if (isBoolean && fullValue.IsSameAs("true", false))
        return "1";
    return fullValue;
}

// The form decides which argument counts: ChoiceIndex ignores the text, the others ignore the
// index. For Orientation any text other than exactly "Portrait" is stored as "landscape".
wxString StoredValue(const Row& row, const wxString& valueText, int choiceIndex)
{
    switch (row.form)
    {
    case Form::ChoiceIndex: return advString::FromInt(choiceIndex);
    case Form::Lower: return valueText.Lower();
    case Form::Orientation: return valueText == "Portrait" ? "portrait" : "landscape";
    case Form::Text: break;
    }
    return valueText;
}

bool IsAccepted(const Row& row, const wxString& valueText)
{
    if (row.check == Check::None)
        return true;
    // Nine digits at most keep the number below the int limit, so LeadingInt never has to cap it
    // here and the range test sees the real value.
    if (!advString::IsInteger(valueText, false) || valueText.empty() || valueText.length() > 9)
        return false;
    const int value = LeadingInt(valueText);
    // Ports run from 1 to 65535, so "0" and "65536" are refused; a margin may be 0.
    return row.check == Check::Port ? value >= 1 && value <= 65535 : value >= 0;
}

// Gives the text to put back once IsAccepted has refused an entry: the number still stored, or the
// default when the node or attribute is absent. For the port of "websocket" that default is 20000,
// for a top margin 150.
wxString ShownAfterRefusal(advXmlDocument& settings, const Row& row)
{
    wxString fallback;
    if (row.check == Check::Margin)
        fallback = PortText(DefaultMargin(row.attribute));
    for (const NetworkLink& link : NetworkLinks())
        if (row.section == link.node)
            fallback = PortText(link.defaultPort);
    wxXmlNode* node = settings.GetMainNode(row.section);
    if (!node)
        return fallback;
    return PortText(LeadingInt(advXmlDocument::GetAttribute(node, row.attribute, fallback)));
}

NetworkValues ReadNetwork(advXmlDocument& settings, const NetworkLink& link)
{
    NetworkValues values;
    wxXmlNode* node = settings.GetMainNode(link.node);
    if (!node)
    {
        values.port = link.defaultPort;
        values.filter = 1;
        return values;
    }
    // Only the exact text "1" counts as active; "true" would not.
    values.active = advXmlDocument::GetAttribute(node, "activation", "0") == "1";
    values.host = advXmlDocument::GetAttribute(node, "hostname", wxString());
    values.port = LeadingInt(advXmlDocument::GetAttribute(node, "port", PortText(link.defaultPort)));
    values.filter = LeadingInt(advXmlDocument::GetAttribute(node, "filter", wxString()));
    // The filter is a choice index from 0 to 2, so a stored 3 falls back to 0. No lower test is
    // needed, since LeadingInt reads no sign.
    if (values.filter > 2)
        values.filter = 0;
    return values;
}

// Shared by ReadPrinting and ShownAfterRefusal, so a missing margin shows the same number in both.
// Any name other than "top" or "bottom" gets 80.
int DefaultMargin(const wxString& attribute)
{
    return attribute == "top" || attribute == "bottom" ? 150 : 80;
}

PrintingValues ReadPrinting(advXmlDocument& settings)
{
    PrintingValues values;
    // This order fixes the meaning of the indexes in `first` and `next`: 0 left, 1 right, 2 top, 3
    // bottom.
    const char* sides[] = {"left", "right", "top", "bottom"};
    const auto read = [&settings, &sides](const char* section, int* out) {
        wxXmlNode* node = settings.GetMainNode(section);
        for (int n = 0; n < 4; ++n)
        {
            const wxString fallback = PortText(DefaultMargin(sides[n]));
            out[n] = LeadingInt(node ? advXmlDocument::GetAttribute(node, sides[n], fallback) : fallback);
        }
    };
    read("edition/first_margin", values.first);
    read("edition/margin", values.next);
    wxXmlNode* paper = settings.GetMainNode("edition/paper");
    const wxString size = paper ? advXmlDocument::GetAttribute(paper, "size", "a4") : wxString("a4");
    // Skips the letter and reads the number: "a4" gives 4. Anything outside 1 to 6 becomes 0.
    values.paper = LeadingInt(size.Mid(1));
    if (values.paper < 1 || values.paper > 6)
        values.paper = 0;
    const wxString orientation =
        paper ? advXmlDocument::GetAttribute(paper, "orientation", "portrait") : wxString("portrait");
    // 0 is portrait, compared without regard to case; any other text counts as landscape, 1.
    values.orientation = orientation.IsSameAs("portrait", false) ? 0 : 1;
    return values;
}

// The web node lies inside the other one. The result can be null, which callers must test.
wxXmlNode* LessonsNode(advXmlDocument& settings, bool web)
{
    return settings.FindNode(web ? kLessonsWebNode : kLessonsNode);
}

bool IsLessonsWebService(advXmlDocument& settings)
{
    wxXmlNode* node = LessonsNode(settings, false);
    return node && advXmlDocument::GetAttribute(node, "name", wxString()) == "qrx_Zelk";
}

// Scenarios are numbered from 1 among the "scenario" children only, in document order; a number
// below 1 is taken as 1. Without `create`, a number beyond the last one gives null.
wxXmlNode* ScenarioNode(advXmlDocument& settings, int number, bool create)
{
    wxXmlNode* web = LessonsNode(settings, true);
    if (!advTools::Assert(web != nullptr))
        return nullptr;
    if (number < 1)
        number = 1;
    int seen = 0;
    // The name is tested before the increment, so other elements are not counted and `seen` ends
    // as the number of scenarios present.
    for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(web); child;
         child = advXmlDocument::GetNextSiblingElement(child))
        if (child->GetName() == "scenario" && ++seen == number)
            return child;
    if (!create)
        return nullptr;
    wxXmlNode* last = nullptr;
    // Fills the gap up to the wanted number: with 2 present and 4 asked, a third and a fourth are
    // added and the fourth is returned. AddChild hands each node to its parent, which frees it.
    for (; seen < number; ++seen)
    {
        last = new wxXmlNode(wxXML_ELEMENT_NODE, "scenario");
        web->AddChild(last);
    }
    return last;
}

namespace
{
// An empty member means that the address cannot be built; both functions below test for it.
struct ServiceHosts
{
    wxString shared;
    wxString domain;
};

ServiceHosts ReadServiceHosts(advXmlDocument& settings)
{
    wxXmlNode* node = LessonsNode(settings, false);
    ServiceHosts hosts;
    if (node)
    {
        hosts.shared = advXmlDocument::GetAttribute(node, "service_host", wxString());
        hosts.domain = advXmlDocument::GetAttribute(node, "service_domain", wxString());
    }
    return hosts;
}

wxString SchoolAddress(const ServiceHosts& hosts, const wxString& code)
{
    return "https://ecole" + code + "." + hosts.domain + kServicePath;
}
} // namespace

// Gives none, one or two addresses, the shared one first. The school's code stays text, so leading
// zeros survive: "042" is accepted, "42" is not.
std::vector<wxString> EndpointChoices(advXmlDocument& settings, const wxString& schoolCode)
{
    const ServiceHosts hosts = ReadServiceHosts(settings);
    std::vector<wxString> choices;
    if (!hosts.shared.empty())
        choices.push_back("https://" + hosts.shared + kServicePath);
    // The code goes into a host name: three digits only.
    if (!hosts.domain.empty() && schoolCode.length() == 3 && advString::IsInteger(schoolCode, false))
        choices.push_back(SchoolAddress(hosts, schoolCode));
    return choices;
}

wxString EndpointHelp(advXmlDocument& settings)
{
    const ServiceHosts hosts = ReadServiceHosts(settings);
    const wxString shared = hosts.shared.empty() ? wxString() : "https://" + hosts.shared + kServicePath;
    // "xxx" is a placeholder for the reader, so it goes to SchoolAddress without the digit test of
    // EndpointChoices. With no domain, the label stands with nothing after it.
    const wxString school = hosts.domain.empty() ? wxString() : SchoolAddress(hosts, "xxx");
    return "QRX sur MUT => " + shared + "\nQRX en local => " + school;
}
} // namespace myConfigRules

// The configuration dialog's rules without window: every property name's
// row (exact names with case, scenario prefixes with their number), the
// stored text of check boxes and choices, the port and margin checks and
// the value shown again after a refusal, the network, printing and lessons
// values read from a settings document without writing to it, and the
// scenarios counted among "scenario" elements only.
#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "myConfigRules.h"
#include "testSupport.h"

namespace configRulesTest
{
using namespace myConfigRules;

// The bytes are decoded as UTF-8, so accented settings text survives. A parse failure is recorded
// by EXPECT_TRUE but does not stop the test: the document still comes back, and the checks that
// follow run on whatever was loaded.
advXmlDocument Document(const char* body)
{
    advXmlDocument document;
    EXPECT_TRUE(document.LoadFromString(wxString::FromUTF8(body)));
    return document;
}

// Serialises the whole document so that two states can be compared as text. The tests take it
// before and after a read: a node or attribute created while reading would show up as a
// difference.
wxString Text(advXmlDocument& document)
{
    wxString text;
    // The stream writes into the string it was given by pointer, so the string has to be declared
    // first and outlive it.
    wxStringOutputStream out(&text);
    document.Save(out);
    return text;
}

// Each case holds a property name and five fields of the row it must find. A name that matches
// nothing gives Target::None with empty texts, no restart and Form::Text, so a caller can tell an
// unknown name by its target alone. The check and the group of a row are tested after the loop on
// a few rows.
TEST(ConfigRules, EveryNameFindsItsRow)
{
    const struct
    {
        const char* name;
        Target target;
        const char* section;
        const char* attribute;
        // One of the RESTART_ constants for the four network sections, 0 for the other rows.
        int restart;
        // Decides how StoredValue turns the shown value into the stored one: ChoiceIndex keeps the
        // position in the list, Lower the text in small letters, Orientation a fixed English word,
        // and Text the value as it is.
        Form form;
    } cases[] = {
        {"soapZelk_activation", Target::LessonsMode, "", "name", 0, Form::Text},
        {"endPoint_soapZelk", Target::LessonsAttribute, "", "endpoint", 0, Form::Text},
        {"url_Zelk", Target::LessonsAttribute, "", "url", 0, Form::Text},
        {"qrx_nom", Target::School, "", "", 0, Form::Text},
        {"qrx_code", Target::School, "", "", 0, Form::Text},
        {"qrx_signature", Target::School, "", "", 0, Form::Text},
        {"soft_saison", Target::Season, "option", "soft_saison", 0, Form::Text},
        {"env_trace", Target::Trace, "option", "trace", 0, Form::Text},
        {"env_display_gesture", Target::DisplayGesture, "option", "display_gesture", 0, Form::Text},
        {"env_display_class", Target::DisplayClass, "option", "display_class", 0, Form::ChoiceIndex},
        {"env_admin", Target::Admin, "option", "admin", 0, Form::Text},
        {"env_admin_new", Target::AdminCode, "option", "admin", 0, Form::Text},
        {"cipher_pwd", Target::CipherPassword, "", "", 0, Form::Text},
        {"websocket_activation", Target::Setting, "websocket", "activation", RESTART_WEBSOCKET_SERVER, Form::Text},
        {"websocket_hostname", Target::Setting, "websocket", "hostname", RESTART_WEBSOCKET_SERVER, Form::Text},
        {"websocket_port", Target::Setting, "websocket", "port", RESTART_WEBSOCKET_SERVER, Form::Text},
        {"websocket_client_activation", Target::Setting, "websocket_client", "activation", RESTART_WEBSOCKET_CLIENT,
         Form::Text},
        {"websocket_client_hostname", Target::Setting, "websocket_client", "hostname", RESTART_WEBSOCKET_CLIENT,
         Form::Text},
        {"websocket_client_port", Target::Setting, "websocket_client", "port", RESTART_WEBSOCKET_CLIENT, Form::Text},
        {"socket_server_notification_activation", Target::Setting, "socket_server_notification", "activation",
         RESTART_NOTIFICATION_SERVER, Form::Text},
        {"socket_server_notification_hostname", Target::Setting, "socket_server_notification", "hostname",
         RESTART_NOTIFICATION_SERVER, Form::Text},
        {"socket_server_notification_port", Target::Setting, "socket_server_notification", "port",
         RESTART_NOTIFICATION_SERVER, Form::Text},
        {"socket_client_notification_activation", Target::Setting, "socket_client_notification", "activation",
         RESTART_NOTIFICATION_CLIENT, Form::Text},
        {"socket_client_notification_hostname", Target::Setting, "socket_client_notification", "hostname",
         RESTART_NOTIFICATION_CLIENT, Form::Text},
        {"socket_client_notification_port", Target::Setting, "socket_client_notification", "port",
         RESTART_NOTIFICATION_CLIENT, Form::Text},
        {"socket_client_notification_filter", Target::Setting, "socket_client_notification", "filter",
         RESTART_NOTIFICATION_CLIENT, Form::ChoiceIndex},
        {"first_margin_left", Target::Setting, "edition/first_margin", "left", 0, Form::Text},
        {"first_margin_right", Target::Setting, "edition/first_margin", "right", 0, Form::Text},
        {"first_margin_top", Target::Setting, "edition/first_margin", "top", 0, Form::Text},
        {"first_margin_bottom", Target::Setting, "edition/first_margin", "bottom", 0, Form::Text},
        {"margin_left", Target::Setting, "edition/margin", "left", 0, Form::Text},
        {"margin_right", Target::Setting, "edition/margin", "right", 0, Form::Text},
        {"margin_top", Target::Setting, "edition/margin", "top", 0, Form::Text},
        {"margin_bottom", Target::Setting, "edition/margin", "bottom", 0, Form::Text},
        {"paper_size", Target::Setting, "edition/paper", "size", 0, Form::Lower},
        {"paper_orientation", Target::Setting, "edition/paper", "orientation", 0, Form::Orientation},
        // Exact rows compare whole and with case; reference entries have none.
        {"Websocket_port", Target::None, "", "", 0, Form::Text},
        {"websocket_port ", Target::None, "", "", 0, Form::Text},
        {"kvb_discipline_alp", Target::None, "", "", 0, Form::Text},
        {"", Target::None, "", "", 0, Form::Text},
    };
    for (const auto& c : cases)
    {
        // The checks below are the same lines for every case, so the name has to be added to the
        // failure message to tell which row is wrong.
        SCOPED_TRACE(c.name);
        const Row row = FindRow(c.name);
        EXPECT_EQ(row.target, c.target);
        EXPECT_EQ(row.section, c.section);
        EXPECT_EQ(row.attribute, c.attribute);
        EXPECT_EQ(row.restart, c.restart);
        EXPECT_EQ(row.form, c.form);
    }
    // The check belongs to the single row, not to its section: in "websocket" the port is checked
    // as a port while the host name is not checked at all.
    EXPECT_EQ(FindRow("websocket_port").check, Check::Port);
    EXPECT_EQ(FindRow("margin_top").check, Check::Margin);
    EXPECT_EQ(FindRow("websocket_hostname").check, Check::None);
    // The group of an activation row names the other properties of the same connection. The
    // vectors are compared element by element, so their order counts too, and the notification
    // client's group has the filter as a third entry.
    EXPECT_EQ(FindRow("websocket_activation").group, (std::vector<wxString>{"websocket_hostname", "websocket_port"}));
    EXPECT_EQ(FindRow("socket_client_notification_activation").group,
              (std::vector<wxString>{"socket_client_notification_hostname", "socket_client_notification_port",
                                     "socket_client_notification_filter"}));
    EXPECT_EQ(FindRow("soapZelk_activation").group, (std::vector<wxString>{"url_Zelk", "endPoint_soapZelk"}));
}

// The prefix picks the attribute and the rest of the name gives the number. Digits are read up to
// the first other character, so "4x" gives 4, and a name that ends with its prefix gives 0, which
// ScenarioNode then treats like 1.
TEST(ConfigRules, ScenarioRowsReadTheirNumberAfterThePrefix)
{
    const struct
    {
        const char* name;
        const char* attribute;
        // The number as written in the name, counted from 1; 0 means that no digit followed the
        // prefix.
        int number;
    } cases[] = {
        {"name_scenario_Zelk_3", "nom", 3},
        {"nature_scenario_Zelk_15", "nature", 15},
        {"rdv_scenario_Zelk_1", "rdv", 1},
        {"niveau_scenario_Zelk_7", "niveau", 7},
        {"specialite_scenario_Zelk_2", "specialite", 2},
        {"name_scenario_Zelk_", "nom", 0},
        {"name_scenario_Zelk_4x", "nom", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Row row = FindRow(c.name);
        EXPECT_EQ(row.target, Target::Scenario);
        EXPECT_EQ(row.attribute, c.attribute);
        EXPECT_EQ(row.scenario, c.number);
    }
}

TEST(ConfigRules, StoredTextsOfCheckBoxesAndChoices)
{
    // The full value of a check box: "true" in any case becomes "1", "false"
    // stays; other properties keep their text.
    EXPECT_EQ(ValueText("true", true), "1");
    // Ticked boxes have to be stored as "1", because ReadNetwork does not take "true" for active.
    // "false" can stay as text, since it is read as inactive.
    EXPECT_EQ(ValueText("True", true), "1");
    EXPECT_EQ(ValueText("false", true), "false");
    EXPECT_EQ(ValueText("true", false), "true");
    // StoredValue gets both the shown text and the selected position. Here the form is Lower, so
    // the text "A3" decides and the position 2 has no effect on the result.
    EXPECT_EQ(StoredValue(FindRow("paper_size"), "A3", 2), "a3");
    EXPECT_EQ(StoredValue(FindRow("paper_orientation"), "Paysage", 1), "landscape");
    EXPECT_EQ(StoredValue(FindRow("paper_orientation"), "Portrait", 0), "portrait");
    // For ChoiceIndex only the position is kept, so the wording of the label may change without
    // making stored settings unreadable. Changing the order of the choices would give the stored
    // numbers another meaning.
    EXPECT_EQ(StoredValue(FindRow("socket_client_notification_filter"), "Uniquement les Notifications d'Impulsions", 2),
              "2");
    EXPECT_EQ(StoredValue(FindRow("websocket_hostname"), "10.0.0.2", 0), "10.0.0.2");
}

// A port must be a whole number from 1 to 65535. A margin may also be 0 and has no such upper
// limit, so 65536 passes, but a negative number, an empty text, trailing letters or a number as
// long as 99999999999 is refused for both.
TEST(ConfigRules, PortsAndMarginsAreCheckedBeforeStoring)
{
    const Row port = FindRow("websocket_port");
    const Row margin = FindRow("margin_left");
    const struct
    {
        const char* text;
        bool port;
        bool margin;
    } cases[] = {
        {"1", true, true},    {"65535", true, true}, {"0", false, true},     {"65536", false, true},
        {"-1", false, false}, {"", false, false},    {"90ab", false, false}, {"99999999999", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsAccepted(port, c.text), c.port);
        EXPECT_EQ(IsAccepted(margin, c.text), c.margin);
    }
    // A row without a check accepts the empty text, which both checked kinds refuse.
    EXPECT_TRUE(IsAccepted(FindRow("websocket_hostname"), ""));

    // After a refusal: the stored value, else the page's default.
    advXmlDocument none = Document("<main/>");
    // The default depends on the row: 20000 for the websocket port, 9000 for the notification
    // port, 150 for the top margin and 80 for the side margins. These are the same numbers that
    // ReadNetwork and ReadPrinting give for an empty document, so dialog and readers have to
    // change together.
    EXPECT_EQ(ShownAfterRefusal(none, port), "20000");
    EXPECT_EQ(ShownAfterRefusal(none, FindRow("socket_client_notification_port")), "9000");
    EXPECT_EQ(ShownAfterRefusal(none, FindRow("first_margin_top")), "150");
    EXPECT_EQ(ShownAfterRefusal(none, margin), "80");
    advXmlDocument stored =
        Document("<main><websocket port=\"20100\"/><edition><margin left=\"55\"/></edition></main>");
    EXPECT_EQ(ShownAfterRefusal(stored, port), "20100");
    EXPECT_EQ(ShownAfterRefusal(stored, margin), "55");
    // The margin node exists here but has no "right" attribute. The default is therefore chosen
    // for each attribute and not for the node as a whole.
    EXPECT_EQ(ShownAfterRefusal(stored, FindRow("margin_right")), "80");
}

TEST(ConfigRules, NetworkValuesFromTheSettings)
{
    advXmlDocument empty = Document("<main/>");
    // Snapshot taken before the reads, so that the comparison after the loop proves that asking
    // for missing nodes did not create them.
    const wxString before = Text(empty);
    const std::vector<NetworkLink>& links = NetworkLinks();
    // A fatal check, because the loop uses the same index in the array of four ports and the code
    // below reads links[3].
    ASSERT_EQ(links.size(), 4u);
    // In the order of the links: websocket server, websocket client, notification server,
    // notification client.
    const int ports[] = {20000, 20000, 9000, 9000};
    for (size_t n = 0; n < links.size(); ++n)
    {
        const NetworkValues values = ReadNetwork(empty, links[n]);
        EXPECT_FALSE(values.active);
        EXPECT_TRUE(values.host.empty());
        EXPECT_EQ(values.port, ports[n]);
    }
    // Without a node, the filter of the times and penalties.
    EXPECT_EQ(ReadNetwork(empty, links[3]).filter, 1);
    EXPECT_EQ(Text(empty), before);

    // The four nodes differ on purpose. The first has an empty port and "true" as activation, the
    // second a port with letters behind it, the third no port at all, and the fourth no filter.
    advXmlDocument stored = Document("<main><websocket activation=\"true\" port=\"\" hostname=\"h\"/>"
                                     "<websocket_client activation=\"1\" port=\"90ab\"/>"
                                     "<socket_server_notification activation=\"false\"/>"
                                     "<socket_client_notification activation=\"1\"/></main>");
    NetworkValues values = ReadNetwork(stored, links[0]);
    // The activation "true" does not count as active, while "1" does in the second link. This is
    // why ValueText rewrites a ticked box before it is stored.
    EXPECT_FALSE(values.active);
    // An attribute that is present but empty gives 0. The default is used when the attribute is
    // missing, as the third link shows with 9000.
    EXPECT_EQ(values.port, 0);
    EXPECT_EQ(values.host, "h");
    values = ReadNetwork(stored, links[1]);
    EXPECT_TRUE(values.active);
    // Reading is more lenient than typing: the leading digits of "90ab" are used here, although
    // IsAccepted refuses the same text in the dialog.
    EXPECT_EQ(values.port, 90);
    values = ReadNetwork(stored, links[2]);
    EXPECT_FALSE(values.active);
    EXPECT_EQ(values.port, 9000);
    // A node without "filter": no filter.
    EXPECT_EQ(ReadNetwork(stored, links[3]).filter, 0);
}

TEST(ConfigRules, PrintingValuesShowThePrintingDefaults)
{
    advXmlDocument empty = Document("<main/>");
    const wxString before = Text(empty);
    const PrintingValues values = ReadPrinting(empty);
    // Both arrays have the order left, right, top, bottom, so the sides default to 80 and top and
    // bottom to 150. The loop walks over pointers to the arrays inside values, which must stay
    // alive meanwhile.
    for (const int* margins : {values.first, values.next})
    {
        EXPECT_EQ(margins[0], 80);
        EXPECT_EQ(margins[1], 80);
        EXPECT_EQ(margins[2], 150);
        EXPECT_EQ(margins[3], 150);
    }
    // The paper is kept as the number behind the letter, so 4 stands for A4. The orientation is 0
    // for portrait and 1 for landscape.
    EXPECT_EQ(values.paper, 4);
    EXPECT_EQ(values.orientation, 0);
    EXPECT_EQ(Text(empty), before);

    // Size and orientation are read without regard to case, and the French "Paysage" counts as
    // landscape just like the stored English word. A size that is not understood gives 0 and not
    // the default 4, which is kept for a missing node.
    const struct
    {
        const char* size;
        const char* orientation;
        int paper;
        int landscape;
    } cases[] = {
        {"A3", "landscape", 3, 1},
        {"a3", "Paysage", 3, 1},
        {"a5", "PORTRAIT", 5, 0},
        {"x", "portrait", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        // The text is joined from a std::string because two plain literals or pointers cannot be
        // added. The pointer from c_str() stays valid until the end of this full statement, so it
        // may be passed to Document but not kept.
        advXmlDocument stored = Document(("<main><edition><paper size=\"" + std::string(c.size) + "\" orientation=\"" +
                                          c.orientation + "\"/><margin top=\"12\" left=\"7mm\"/></edition></main>")
                                             .c_str());
        const PrintingValues read = ReadPrinting(stored);
        EXPECT_EQ(read.paper, c.paper);
        EXPECT_EQ(read.orientation, c.landscape);
        EXPECT_EQ(read.next[2], 12);
        // The unit behind the number is ignored: "7mm" is read as 7. The bottom margin is not in
        // the node and so keeps its default 150, even though its neighbours are stored.
        EXPECT_EQ(read.next[0], 7);
        EXPECT_EQ(read.next[3], 150);
    }
}

TEST(ConfigRules, ScenariosCountOnlyScenarioElements)
{
    advXmlDocument settings =
        Document("<main><database_qrx name=\"qrx_Zelk\"><qrx_Zelk><note/></qrx_Zelk></database_qrx></main>");
    EXPECT_TRUE(IsLessonsWebService(settings));
    // With false as the last argument the function only looks. The "note" child is no scenario, so
    // number 1 does not exist yet and nothing is made.
    EXPECT_EQ(ScenarioNode(settings, 1, false), nullptr);
    // Asking for number 3 with creation on makes the missing ones before it as well. The count
    // below finds three scenario elements, and the returned node is the last of them.
    wxXmlNode* third = ScenarioNode(settings, 3, true);
    ASSERT_NE(third, nullptr);
    third->AddAttribute("nom", "C");
    wxXmlNode* web = settings.FindNode("main/database_qrx/qrx_Zelk");
    int scenarios = 0;
    for (wxXmlNode* child = advXmlDocument::GetFirstChildElement(web); child;
         child = advXmlDocument::GetNextSiblingElement(child))
        scenarios += child->GetName() == "scenario" ? 1 : 0;
    EXPECT_EQ(scenarios, 3);
    // The foreign element first does not count.
    EXPECT_EQ(ScenarioNode(settings, 3, false), third);
    // Number 0, which a name without digits produces, means the first scenario.
    EXPECT_EQ(ScenarioNode(settings, 0, false), ScenarioNode(settings, 1, false));
    EXPECT_EQ(ScenarioNode(settings, 4, false), nullptr);
    // Creation is only for missing nodes. An existing scenario comes back as the same pointer,
    // with the attribute set above still on it.
    EXPECT_EQ(ScenarioNode(settings, 3, true), third);

    // No lessons node: a consistency check, nothing made.
    advXmlDocument none = Document("<main><database_qrx name=\"qrx_std\"/></main>");
    EXPECT_FALSE(IsLessonsWebService(none));
    // The counter has to exist before the call whose failed check it is to count.
    AssertCounter asserts;
    EXPECT_EQ(ScenarioNode(none, 1, true), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
}

// The second address is built from the school's code, so the code must be exactly three digits.
// "12" is too short, "1234" too long, and "12a" and "x.y" have the right length but contain other
// characters; each of them leaves the shared address alone in the list.
TEST(ConfigRules, TheSchoolsEndPointNeedsAThreeDigitCode)
{
    advXmlDocument settings = Document("<main><database_qrx service_host=\"mut.example.org\" "
                                       "service_domain=\"example.org\"/></main>");
    const std::vector<wxString> shared = {"https://mut.example.org/qrxski/qrxskiservice.svc"};
    EXPECT_EQ(EndpointChoices(settings, "12"), shared);
    EXPECT_EQ(EndpointChoices(settings, "12a"), shared);
    EXPECT_EQ(EndpointChoices(settings, "1234"), shared);
    EXPECT_EQ(EndpointChoices(settings, "x.y"), shared);
    // The shared address stays first and the school's own follows. The leading zero of 042 is
    // kept, so the code is handled as text and not as a number.
    EXPECT_EQ(EndpointChoices(settings, "042"),
              (std::vector<wxString>{shared[0], "https://ecole042.example.org/qrxski/qrxskiservice.svc"}));
    EXPECT_EQ(EndpointHelp(settings), "QRX sur MUT => https://mut.example.org/qrxski/qrxskiservice.svc\n"
                                      "QRX en local => https://ecolexxx.example.org/qrxski/qrxskiservice.svc");
    advXmlDocument none = Document("<main/>");
    // The addresses come from the service_host and service_domain attributes. Without them even a
    // valid code gives an empty list.
    EXPECT_TRUE(EndpointChoices(none, "042").empty());
}
} // namespace configRulesTest

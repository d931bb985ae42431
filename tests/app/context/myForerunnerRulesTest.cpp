// The forerunner dialog's rules on both engines: the base time from a time
// and a handicap or Eurotest coefficient (refusals, texts rewritten), the
// mode written only when the user changes it, the completion over the
// reference table with bound prefixes, and the run's forerunner rows written
// to the database before the table in memory changes.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myForerunnerRules.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
namespace FR = myForerunnerRules;
using ForerunnerTexts = std::vector<wxString>;

constexpr const char* kForerunnerFormat = "[P1]%-1h%-1m%2s.%3f";

// Two events of races with Distance "10km" and "EURO"; four reference
// forerunners.
std::initializer_list<wxString> ForerunnerStatements()
{
    static const std::initializer_list<wxString> statements = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'QRX', '2025'), "
        "(2, 'ALP', 'QRX', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Sexe, Distance) Values (1, 1, 'ALP', 'QRX', '2025', 'GS', 'T', '10km'), "
        "(1, 2, 'ALP', 'QRX', '2025', 'GS', 'T', '10km'), (2, 1, 'ALP', 'QRX', '2025', 'GS', 'T', 'EURO')",
        "Insert Into Ouvreur (Code, Nom, Prenom, Handicap_alpin) Values ('1234', 'DUPONT', 'Jean', 8.5), "
        "('1299', 'DUPRE', 'Jeanne', 3), ('5000', 'DURAND', 'Jean', 1), ('600', 'D%', 'X', 0)",
    };
    return statements;
}

class ForerunnerRulesTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return ForerunnerStatements(); }
    ForerunnerTexts Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    std::set<wxString> Names(const wxString& typed)
    {
        std::unique_ptr<sqlTable> rows(FR::SearchOuvreur(*db->engine, typed));
        std::set<wxString> names;
        for (int r = 0; rows && r < rows->GetNbRows(); ++r)
            names.insert(rows->GetCellByName("Nom", r));
        return names;
    }
    static sqlRecord Identity(const wxString& info, const wxString& nom, const wxString& handicap)
    {
        sqlRecord fields;
        for (const auto& [name, value] : {std::pair<const char*, wxString>{"Info", info}, {"Nom", nom}})
            fields.AddField(new sqlField(new sqlChar(sqlTypeText, value), name));
        fields.AddField(new sqlField(new sqlChar(sqlTypeText, handicap), "Handicap"));
        return fields;
    }
};
} // namespace

TEST(ForerunnerBaseTime, TheBaseFollowsTheTimeAndTheFactor)
{
    const wxString fmt = kForerunnerFormat;
    const wxString time = sqlChrono::FormatChrono(61235, fmt);
    struct Case
    {
        const char* name;
        wxString time, handicap, coefficient;
        bool eurotest;
        wxString base, handicapAfter, coefficientAfter;
        bool refused;
    };
    const Case cases[] = {
        {"percent", time, "12.5", "0.5", false, sqlChrono::FormatChrono(54430, fmt), "12.50", "", false},
        {"comma", time, "12,5", "", false, sqlChrono::FormatChrono(54430, fmt), "12.50", "", false},
        {"not a number", time, "abc", "", false, sqlChrono::FormatChrono(61230, fmt), "0.00", "", false},
        {"eurotest", time, "8", "0,9345", true, sqlChrono::FormatChrono(57220, FR::kStandardTimeFormat), "", "0.9345",
         false},
        {"no handicap", time, "", "0.9", false, "", "", "0.9", false},
        {"no coefficient", time, "5", "", true, "", "5", "", false},
        {"status", "Abd", "12.5", "", false, "", "12.5", "", false},
        {"empty time", "", "12.5", "", false, "", "12.5", "", false},
        {"-100", time, "-100", "", false, "", "-100.00", "", true},
        {"-150", time, "-150", "", false, "", "-150.00", "", true},
        {"coefficient 0", time, "", "0", true, "", "", "0.0000", true},
        {"negative coefficient", time, "", "-0.5", true, "", "", "-0.5000", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FR::Fields fields{c.time, c.handicap, c.coefficient, "old"};
        const wxString refusal = FR::ComputeBaseTime(fields, fmt, c.eurotest);
        EXPECT_EQ(fields.base, c.base);
        EXPECT_EQ(fields.handicap, c.handicapAfter);
        EXPECT_EQ(fields.coefficient, c.coefficientAfter);
        EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    }
    // The time is rewritten in the format; a short format is the standard one.
    FR::Fields typed{"61.235", "0", "", ""};
    FR::ComputeBaseTime(typed, fmt, false);
    EXPECT_EQ(typed.time, time);
    EXPECT_EQ(FR::TimeFormat("%s"), FR::kStandardTimeFormat);
    EXPECT_EQ(FR::TimeFormat(fmt), fmt);
    EXPECT_EQ(FR::ParseTime(time, fmt), 61235);
    EXPECT_EQ(FR::ParseTime("Abd", fmt), -1);
    EXPECT_EQ(FR::ParseTime("", fmt), -1);
    EXPECT_DOUBLE_EQ(FR::ReadNumber(" 12,5 "), 12.5);
    EXPECT_DOUBLE_EQ(FR::ReadNumber("x"), 0);
    // The shared arithmetic of the stored base times.
    EXPECT_EQ(myBase::BaseTimeOuvreur(61235, 12.5, true), 54430);
    EXPECT_EQ(myBase::BaseTimeOuvreur(61235, 0.9345, false), 57220);
    EXPECT_EQ(myBase::BaseTimeOuvreur(61235, -100, true), -1);

    EXPECT_EQ(FR::DeleteQuestion(1), wxString::FromUTF8("Confirmation Suppression de la ligne sélectionnée ?"));
    EXPECT_EQ(FR::DeleteQuestion(3), wxString::FromUTF8("Confirmation Suppression des 3 lignes sélectionnées ?"));
}

TEST_P(ForerunnerRulesTest, TheModeIsWrittenOnlyWhenTheUserChangesIt)
{
    const wxString distances = "Select Code_evenement, Code_epreuve, Distance From Epreuve Order By 1, 2";
    EXPECT_FALSE(FR::IsEurotest("10km"));
    EXPECT_FALSE(FR::IsEurotest("euro"));
    EXPECT_TRUE(FR::IsEurotest("EURO"));
    ASSERT_TRUE(FR::WriteMode(*db->engine, 1, true));
    EXPECT_EQ(Rows(distances), (ForerunnerTexts{"1/1/EURO", "1/2/EURO", "2/1/EURO"}));
    ASSERT_TRUE(db->Run({"Update Epreuve Set Distance = '5km' Where Code_evenement = 1 And Code_epreuve = 2"}));
    // Back to handicap: only the "EURO" values of the event are emptied.
    ASSERT_TRUE(FR::WriteMode(*db->engine, 1, false));
    EXPECT_EQ(Rows(distances), (ForerunnerTexts{"1/1/", "1/2/5km", "2/1/EURO"}));
}

TEST_P(ForerunnerRulesTest, TheCompletionBindsItsPrefixes)
{
    std::unique_ptr<sqlTable> codes(FR::SearchOuvreur(*db->engine, "123"));
    ASSERT_NE(codes, nullptr);
    ASSERT_EQ(codes->GetNbRows(), 1);
    EXPECT_EQ(codes->GetCellByName("Code", 0), "1234");
    EXPECT_EQ(codes->GetCellDoubleByName("Handicap_alpin", 0), 8.5);
    EXPECT_EQ(Names("Dup, Je"), (std::set<wxString>{"DUPONT", "DUPRE"}));
    EXPECT_EQ(Names("Dur"), (std::set<wxString>{"DURAND"}));
    EXPECT_EQ(Names("Du, Jeanne"), (std::set<wxString>{"DUPRE"}));
    EXPECT_EQ(Names("Dup,"), (std::set<wxString>{"DUPONT", "DUPRE"}));
    EXPECT_EQ(Names(", Jean"), (std::set<wxString>{"DUPONT", "DUPRE", "DURAND"}));
    // The user's text is a value, its wildcards plain characters.
    const size_t lines = sink.lines.size();
    EXPECT_EQ(Names("a'b"), std::set<wxString>{});
    EXPECT_EQ(Names("D%"), (std::set<wxString>{"D%"}));
    EXPECT_EQ(Names("_U"), std::set<wxString>{});
    EXPECT_EQ(sink.lines.size(), lines);
    EXPECT_EQ(FR::SearchOuvreur(*db->engine, "  "), nullptr);
    // At most 30 rows.
    wxString many = "Insert Into Ouvreur (Code, Nom) Values ";
    for (int i = 0; i < 40; ++i)
        many += wxString::Format("%s('9%02d', 'MARTIN')", i ? ", " : "", i);
    ASSERT_TRUE(db->Run({many}));
    std::unique_ptr<sqlTable> limited(FR::SearchOuvreur(*db->engine, "Mar"));
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->GetNbRows(), 30);
}

TEST_P(ForerunnerRulesTest, RowsReachTheTableOnlyOnceStored)
{
    // A time without value is null or -1 (no time) as the engine writes it.
    const wxString stored = "Select Code_epreuve, Code_manche, Code, Info, Nom, Coalesce(Tps, -1), "
                            "Coalesce(Base, -1), Reserve "
                            "From Epreuve_Alpine_Manche_Ouvreur Where Code_evenement = 1 Order By Code";
    const wxString handicap = "Select Handicap * 10 From Epreuve_Alpine_Manche_Ouvreur Where Code = 1";
    FR::List list(*base, 1, 2);
    ASSERT_TRUE(list.Load());
    ASSERT_NE(list.GetTable(), nullptr);
    EXPECT_EQ(list.GetTable()->GetNbRows(), 0);
    EXPECT_EQ(list.GetNextCode(), 1);

    // The first one gets Code 1, race 1 and the run; Tps, Base and Reserve
    // stay null even when the fields carry a selected row's values.
    sqlRecord first = Identity("1", "DUPONT", "8.5");
    first.AddField(new sqlField(new sqlLong(61235), "Tps"));
    first.AddField(new sqlField(new sqlLong(54430), "Base"));
    EXPECT_EQ(list.Add(first), 0);
    EXPECT_EQ(list.Add(Identity("2", "DUPRE", "")), 1);
    EXPECT_EQ(db->engine->SelectInt(handicap), 85);
    EXPECT_EQ(Rows(stored), (ForerunnerTexts{"1/2/1/1/DUPONT/-1/-1/", "1/2/2/2/DUPRE/-1/-1/"}));

    // A change: the times in milliseconds, an empty handicap is null.
    sqlRecord change = Identity("1", "DUPONT", "12.5");
    change.AddField(new sqlField(new sqlLong(61235), "Tps"));
    change.AddField(new sqlField(new sqlLong(54430), "Base"));
    ASSERT_TRUE(list.Modify(0, change));
    EXPECT_EQ(Rows(stored).front(), "1/2/1/1/DUPONT/61235/54430/");
    EXPECT_EQ(db->engine->SelectInt(handicap), 125);
    EXPECT_FALSE(list.Modify(5, change));

    // Reloading finds them and the next code follows the highest.
    FR::List again(*base, 1, 2);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetTable()->GetNbRows(), 2);
    EXPECT_EQ(again.GetNextCode(), 3);

    // A row gone from the database: its change and its deletion are refused,
    // reported, and the table keeps it as it was.
    ASSERT_TRUE(db->Run({"Delete From Epreuve_Alpine_Manche_Ouvreur Where Code = 2"}));
    const size_t lines = sink.lines.size();
    EXPECT_FALSE(again.Modify(1, Identity("2", "CHANGED", "")));
    EXPECT_EQ(again.GetTable()->GetCellByName("Nom", 1), "DUPRE");
    EXPECT_EQ(again.Delete({0, 1}), 1);
    ASSERT_EQ(again.GetTable()->GetNbRows(), 1);
    EXPECT_EQ(again.GetTable()->GetCellByName("Nom", 0), "DUPRE");
    EXPECT_GT(sink.lines.size(), lines);
    EXPECT_TRUE(Rows(stored).empty());
}

class ForerunnerRefusalTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return ForerunnerStatements(); }
    static sqlRecord Identity(const wxString& info, const wxString& nom)
    {
        sqlRecord fields;
        fields.AddField(new sqlField(new sqlChar(sqlTypeText, info), "Info"));
        fields.AddField(new sqlField(new sqlChar(sqlTypeText, nom), "Nom"));
        return fields;
    }
};

// The refusal is a SQLite trigger.
TEST_F(ForerunnerRefusalTest, ARefusedAddLeavesTheTableAsItWas)
{
    ASSERT_TRUE(db->Run({"Create Trigger refuse_forerunner Before Insert On Epreuve_Alpine_Manche_Ouvreur "
                         "Begin Select Raise(Abort, 'refused'); End"}));
    FR::List list(*base, 1, 1);
    ASSERT_TRUE(list.Load());
    const size_t lines = sink.lines.size();
    EXPECT_EQ(list.Add(Identity("1", "DUPONT")), -1);
    EXPECT_EQ(list.GetTable()->GetNbRows(), 0);
    EXPECT_EQ(list.GetNextCode(), 1);
    EXPECT_GT(sink.lines.size(), lines);
}

RT_ON_EVERY_ENGINE(ForerunnerRulesTest);

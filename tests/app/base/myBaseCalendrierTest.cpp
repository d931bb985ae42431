// The federation's calendar files on SQLite and on the test MariaDB: lines
// too short skipped, the station taken from the place, the delegate in the
// race table of the activity, the style of the last race kept beside it,
// races of unknown events left out, the same codes on a second import,
// refused rows counted, and a cancel that leaves the previous calendar whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "testMessageLines.h"

namespace myBaseCalendrierTesting
{
using CalendrierRows = std::vector<std::string>;

// An events line: the federation number, the activity, the station (field
// 12) and the place (13), the delegate (15, 16), the name (5); every other
// field filled, `fields` of them in all.
std::string EventLine(int number, const std::string& activity, const std::string& name, const std::string& station,
                      const std::string& place, size_t fields = 31)
{
    std::vector<std::string> f(fields, "x");
    const auto set = [&](size_t i, const std::string& v) {
        if (i < f.size())
            f[i] = v;
    };
    set(0, std::to_string(number));
    set(1, activity);
    set(2, "KVB");
    set(3, "2027");
    set(4, "KVB");
    set(5, name);
    set(8, "12");
    set(10, "2026/12/19");
    set(11, "19/12/2026");
    set(12, station);
    set(13, place);
    set(14, "CX" + std::to_string(number));
    set(15, "DT" + std::to_string(number));
    set(16, "Delegue " + std::to_string(number));
    set(19, "Contact " + std::to_string(number));
    std::string line;
    for (size_t i = 0; i < f.size(); ++i)
        line += (i ? ";" : "") + f[i];
    return line + "\r\n";
}

// A races line of the event of that federation number.
std::string RaceLine(int number, int race, const std::string& style)
{
    std::vector<std::string> f(22, "");
    f[1] = std::to_string(number);
    f[2] = std::to_string(race);
    f[3] = "FOND";
    f[4] = "KVB";
    f[5] = "2027";
    f[8] = "SPR";
    f[12] = "M";
    f[14] = style;
    f[15] = "2026-12-19 10:00";
    f[16] = "20";
    f[18] = "R" + std::to_string(number) + "-" + std::to_string(race);
    f[21] = "7";
    std::string line;
    for (size_t i = 0; i < f.size(); ++i)
        line += (i ? ";" : "") + f[i];
    return line + "\r\n";
}
} // namespace myBaseCalendrierTesting
using namespace myBaseCalendrierTesting;

class CalendrierTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        myBase::SetDataFolder(folder.path);
        ASSERT_TRUE(wxFileName::Mkdir(folder.File("import"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(db->Run({"Insert Into Club (Matric, Nom_reduit) Values (12, 'SC Cimes')",
                             // A competition (kept) and a calendar event of an earlier import.
                             "Insert Into Evenement (Code, Nom) Values (5, 'Course')",
                             "Insert Into Evenement (Code, Nom, Code_local) Values (-1, 'Ancien', 900)",
                             "Insert Into Epreuve (Code_evenement, Code_epreuve) Values (-1, 1)"}));
    }
    void Files(const std::string& events, const std::string& races)
    {
        for (const auto& [name, text] : {std::pair{"Evenements.txt", events}, std::pair{"Epreuves.txt", races}})
        {
            const wxString path = folder.File(wxString("import/") + name);
            ASSERT_EQ(advTools::WriteBytes(path, text.data(), text.size()), text.size());
        }
    }
    CalendrierRows Rows(const wxString& sql) const
    {
        CalendrierRows out;
        for (const wxString& row : StoredRows(*db->engine, sql))
            out.push_back(row.utf8_string());
        return out;
    }
    CalendrierRows Calendar() const
    {
        CalendrierRows all = Rows("Select Code, Code_local, Nom, Station, Club, Code_calendrier, Code_gestion From "
                                  "Evenement Order By Code Desc");
        for (const char* sql :
             {"Select Code_evenement, Identite From Evenement_Contact Order By Code_evenement Desc",
              "Select Code_evenement, Code_epreuve, Code_dt, Nom_dt From Epreuve_Alpine Order By Code_evenement Desc",
              "Select Code_evenement, Code_epreuve, Code_dt, Nom_dt, Style From Epreuve_Nordique Order By "
              "Code_evenement Desc",
              "Select Code_evenement, Code_epreuve, Codex, Code_origine, Code_calendrier, Date_epreuve From Epreuve "
              "Order By Code_evenement Desc, Code_epreuve"})
            for (const std::string& row : Rows(sql))
                all.push_back(row);
        return all;
    }
    bool Has(const wxString& text, int type) const
    {
        for (const auto& [line, t] : sink.lines)
            if (t == type && line.Contains(text))
                return true;
        return false;
    }
};

TEST_P(CalendrierTest, TheCalendarReplacesThePreviousOne)
{
    // Line 2 has 30 fields, line 3 is 31 with a trailing ";" (30 counted):
    // both skipped. Event 20 has no station: its place stands for it.
    std::string line3 = EventLine(19, "ALP", "Trente et un", "S", "L");
    line3 = line3.substr(0, line3.rfind(';')) + ";\r\n";
    Files(EventLine(10, "BIATH", "Biathlon", "Les Crets", "Lieu10") + EventLine(18, "ALP", "Court", "S", "L", 30) +
              line3 + EventLine(20, "ALP", "D'Arc -- x", "", "Vallon") + "\r\n",
          RaceLine(10, 1, "C") + RaceLine(10, 2, "F") + RaceLine(99, 1, "C") + RaceLine(20, 1, "") + "1;10;3\r\n");
    ASSERT_TRUE(base->ImportCalendrier()) << SinkLines(sink);
    const CalendrierRows expected = {
        "5//Course////",
        "-1/10/Biathlon/Les Crets/SC Cimes/KVB-FED/1",
        "-2/20/D'Arc -- x/Vallon/SC Cimes/KVB-FED/1",
        "-1/Contact 10",
        "-2/Contact 20",
        "-2/1/DT20/Delegue 20",
        "-1/1/DT10/Delegue 10/F",
        "-1/1/R10-1/KVB/KVB-FED/2026/12/19",
        "-1/2/R10-2/KVB/KVB-FED/2026/12/19",
        "-2/1/R20-1/KVB/KVB-FED/2026/12/19",
    };
    EXPECT_EQ(Calendar(), expected);
    EXPECT_TRUE(Has("Lecture Evenement ligne 0", advMESSAGE_PLAIN));
    EXPECT_TRUE(Has("Lecture Epreuve ligne 0", advMESSAGE_PLAIN));

    // The same files again: the same codes and rows.
    ASSERT_TRUE(base->ImportCalendrier()) << SinkLines(sink);
    EXPECT_EQ(Calendar(), expected);
    EXPECT_EQ(base->GetCodeEvenementCalendrier(20), -2);
    EXPECT_EQ(base->GetCodeEvenementCalendrier(99), 0);
}

// A refused row is counted and reported once at the end with its reason,
// and the reading goes on.
TEST_P(CalendrierTest, RefusedRowsAreCountedAndReported)
{
    // Two lines of one race: the second is refused (same key).
    Files(EventLine(10, "FOND", "Fond", "S", "L"), RaceLine(10, 1, "") + RaceLine(10, 1, "") + RaceLine(10, 2, ""));
    ASSERT_TRUE(base->ImportCalendrier()) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_epreuve From Epreuve Where Code_evenement = -1 Order By Code_epreuve"),
              (CalendrierRows{"1", "2"}));
    EXPECT_TRUE(Has(wxString::FromUTF8("Epreuves : 1 ligne(s) refusée(s) : "), advMESSAGE_WARNING)) << SinkLines(sink);
    for (const auto& [line, type] : sink.lines)
        EXPECT_NE(type, advMESSAGE_ERROR) << line;
}

// A cancel in the middle of the events file, or an unreadable file, leaves
// the previous calendar whole.
TEST_P(CalendrierTest, ACancelKeepsThePreviousCalendar)
{
    std::string events;
    for (int i = 0; i < 120; ++i)
        events += EventLine(100 + i, "ALP", "E", "S", "L");
    Files(events, RaceLine(100, 1, ""));
    const CalendrierRows before = Calendar();
    CancelAfterFirstProgression stop;
    db->engine->SetMessage(&stop);
    EXPECT_FALSE(base->ImportCalendrier());
    db->engine->SetMessage(&sink);
    EXPECT_TRUE(stop.progressions >= 1);
    EXPECT_EQ(Calendar(), before) << SinkLines(stop);
    bool warned = false;
    for (const auto& [line, type] : stop.lines)
        warned = warned || (type == advMESSAGE_WARNING && line == wxString::FromUTF8("Traitement Annulé ..."));
    EXPECT_TRUE(warned);

    wxRemoveFile(folder.File("import/Epreuves.txt"));
    EXPECT_FALSE(base->ImportCalendrier());
    EXPECT_EQ(Calendar(), before);
    EXPECT_TRUE(Has("Lecture du fichier " + folder.File("import/Epreuves.txt") + " Impossible !", advMESSAGE_ERROR));
}

RT_ON_EVERY_ENGINE(CalendrierTest);

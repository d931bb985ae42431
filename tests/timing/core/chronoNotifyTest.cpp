// The catalogue of the timing notifications: its keys and kinds, and each
// record read back as written, with the defaults of a record that lacks
// its fields and numbers given as texts.
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "chronoNotify.h"
#include "luaTable.h"
#include "testSupport.h"

namespace
{
// Writes a record and reads it back into a fresh one.
template <typename Record>
Record RoundTrip(const Record& record, luaTable& table)
{
    // The table comes from the caller, who can then check how each field was stored. The record
    // read back starts from its defaults, so a field that was not written shows its default and
    // not the value of the original.
    record.Write(table);
    Record back;
    back.Read(table);
    return back;
}
} // namespace

TEST(ChronoNotifyTest, EveryKeyIsBracketedOnceWithItsKind)
{
    std::set<wxString> keys;
    for (const chronoNotify::Entry& entry : chronoNotify::Catalogue())
    {
        EXPECT_TRUE(entry.key->StartsWith("<") && entry.key->EndsWith(">")) << *entry.key;
        // The insertion fails for a key already in the set, which finds duplicates in the
        // catalogue.
        EXPECT_TRUE(keys.insert(*entry.key).second) << *entry.key;
        // Requests end in "_load>", with the three the catalogue names.
        const bool request =
            entry.kind == chronoNotify::Kind::Request || entry.kind == chronoNotify::Kind::RequestInRecord;
        const bool named = *entry.key == chronoNotify::BIB_RUNNING || *entry.key == chronoNotify::PENALTY_ADD;
        // Holds both ways: a request must have such a name, and a key with such a name must be a
        // request.
        EXPECT_EQ(request, entry.key->EndsWith("_load>") || named) << *entry.key;
    }
    // A key added to the catalogue or taken from it needs this number changed as well.
    EXPECT_EQ(keys.size(), 35u);
    chronoNotify::Kind kind = chronoNotify::Kind::Event;
    ASSERT_TRUE(chronoNotify::FindKind("<offset_time_load>", kind));
    EXPECT_EQ(kind, chronoNotify::Kind::RequestInRecord);
    ASSERT_TRUE(chronoNotify::FindKind("<on_course>", kind));
    EXPECT_EQ(kind, chronoNotify::Kind::LiveMessage);
    // A key cut short by one letter finds nothing: the whole text has to match.
    EXPECT_FALSE(chronoNotify::FindKind("<passage_ad>", kind));
    EXPECT_FALSE(chronoNotify::FindKind("<penalty_ack>", kind)); // a reply's key, not sent on the bus
}

TEST(ChronoNotifyTest, AnEmptyRecordReadsTheDefaultsThatMatchNoPointOrBib)
{
    luaTable empty;
    chronoPassageAdd add;
    add.Read(empty);
    EXPECT_EQ(add.time, -1);
    // No pane has the point -99, so an impulse without a point cannot land on the start (0) or the
    // finish (-1) by accident.
    EXPECT_EQ(add.passage, -99);
    // No bib at all, which the reader can tell from an empty one.
    EXPECT_FALSE(add.bib.has_value());
    EXPECT_EQ(add.log, -1);
    EXPECT_FALSE(add.socket);
    chronoPassageRow row;
    row.Read(empty);
    EXPECT_EQ(row.passage, -99);
    EXPECT_EQ(row.seq, 0);
    EXPECT_TRUE(row.bib.empty());
    chronoPassageLoad load;
    load.Read(empty);
    EXPECT_TRUE(load.orderDesc);
    EXPECT_EQ(load.seq, -1);
    EXPECT_EQ(load.order, -1);
    chronoNetTimeAdd net;
    net.Read(empty);
    // The default point depends on the record: here it is -1, the finish, and in chronoBibNext
    // below it is 0.
    EXPECT_EQ(net.passage, -1);
    chronoBibNext next;
    next.Read(empty);
    EXPECT_EQ(next.passage, 0);
    chronoBestTimeLoad best;
    best.Read(empty);
    EXPECT_TRUE(best.force);
}

TEST(ChronoNotifyTest, NumbersGivenAsTextsAreReadInBaseTenOnly)
{
    struct Case
    {
        const char* text;
        int32_t value;
    };
    // Outside senders' texts: decimal, blanks around allowed; anything else
    // is no number and gives the default.
    const Case cases[] = {{"36001500", 36001500}, {" 42 ", 42}, {"-1", -1}, {"010", 10},
                          {"0x10", -1},           {"1e3", -1},  {"", -1},   {"12B", -1}};
    for (const Case& c : cases)
    {
        luaTable record;
        record.SetString("time", c.text);
        AssertCounter asserts;
        // "010" gives 10 and not the octal 8, and "12B" is refused as a whole instead of being
        // read as 12. A bad text from outside is expected input, so it gives the default without
        // an assert.
        EXPECT_EQ(chronoNotify::ReadInt(record, "time", -1), c.value) << c.text;
        EXPECT_EQ(asserts.Count(), 0) << c.text;
    }
    luaTable record;
    // A double counts if it is whole: 1500.0 is taken, 2.5 is not cut to 2 but gives the default.
    // A boolean is no number either, so the point falls back to -99.
    record.SetDouble("time", 1500.0).SetDouble("log", 2.5).SetBool("passage", true);
    EXPECT_EQ(chronoNotify::ReadInt(record, "time", -1), 1500);
    EXPECT_EQ(chronoNotify::ReadInt(record, "log", -1), -1);
    EXPECT_EQ(chronoNotify::ReadPassage(record), -99);
    // A duplicated row sends its log as text.
    record.SetString("log", "7");
    chronoPassageRow row;
    row.Read(record);
    EXPECT_EQ(row.log, 7);
}

TEST(ChronoNotifyTest, ImpulseAndPassageRecordsReadBackAsWritten)
{
    luaTable a;
    chronoPassageAdd add;
    add.time = 36001500;
    add.signature = "sig:0x1";
    add.passage = 2;
    add.bib = wxString("12");
    add.bibOld = "11";
    add.device = L"Cellule départ";
    add.tag = "t";
    add.log = 4;
    const chronoPassageAdd addBack = RoundTrip(add, a);
    EXPECT_EQ(addBack.time, add.time);
    EXPECT_EQ(addBack.signature, add.signature);
    EXPECT_EQ(addBack.passage, 2);
    EXPECT_EQ(addBack.bib, add.bib);
    EXPECT_EQ(addBack.bibOld, "11");
    EXPECT_EQ(addBack.device, add.device);
    EXPECT_EQ(addBack.log, 4);
    EXPECT_FALSE(a.IsBool("socket")); // local records carry no "socket"
    // A bib read as a number is its text.
    a.SetInt("bib", 12);
    chronoPassageAdd numeric;
    numeric.Read(a);
    EXPECT_EQ(numeric.bib, wxString("12"));

    luaTable u;
    chronoPassageUpdate update;
    // The kind of change decides how the times are stored, so it has to be set before the record
    // is written.
    update.change = chronoNotify::CHANGE_TIME;
    update.passage = -1;
    update.seq = 31;
    update.time = 45000000;
    update.timePrevious = 44999000;
    update.socket = true;
    const chronoPassageUpdate updateBack = RoundTrip(update, u);
    // The change "time" carries its times as texts; they read back as numbers.
    EXPECT_TRUE(u.IsString("time"));
    EXPECT_TRUE(u.IsString("time_previous"));
    EXPECT_EQ(updateBack.time, 45000000);
    EXPECT_EQ(updateBack.timePrevious, 44999000);
    EXPECT_EQ(updateBack.seq, 31);
    EXPECT_TRUE(updateBack.socket);
    // A fresh table, since the texts left in the other one would hide what this kind of change
    // writes.
    luaTable d;
    update.change = chronoNotify::CHANGE_BIB_DELETED;
    // An optional field without value is not written, and so reads back without value.
    update.timePrevious.reset();
    update.bib = "7";
    const chronoPassageUpdate deleted = RoundTrip(update, d);
    // The same time as above, stored as a number now that the change is no longer "time".
    EXPECT_TRUE(d.IsInteger("time"));
    EXPECT_EQ(deleted.bib, "7");
    EXPECT_FALSE(deleted.timePrevious.has_value());

    luaTable o;
    // The offset first, then the time.
    chronoOffsetTimeLoad answer{1500, 36001500};
    const chronoOffsetTimeLoad answerBack = RoundTrip(answer, o);
    EXPECT_EQ(o.GetString("key"), "<offset_time_load>");
    EXPECT_EQ(answerBack.offset, 1500);
    EXPECT_EQ(answerBack.time, 36001500);
}

TEST(ChronoNotifyTest, BibTimesCarryIntegerRanksAtTheFinishAndTextRanksAtAPoint)
{
    chronoBibTime finish;
    finish.passage = -1;
    finish.bib = "12";
    finish.time = 61230;
    finish.rank = 3;
    finish.totalRank = 4;
    finish.diff = 1200;
    luaTable f;
    // With the point -1 the ranks are written from the integer fields; the record for point 2
    // below uses the text fields under the same name "rank".
    const chronoBibTime finishBack = RoundTrip(finish, f);
    EXPECT_EQ(f.GetString("key"), "<bib_time>");
    EXPECT_TRUE(f.IsInteger("rank"));
    EXPECT_EQ(finishBack.rank, 3);
    EXPECT_EQ(finishBack.diff, 1200);
    // Without value and not 0, because a difference of 0 would be a real result.
    EXPECT_FALSE(finishBack.totalDiff.has_value()); // absent: no difference
    chronoBibTime point;
    point.passage = 2;
    point.rankText = "5";
    point.totalRankText = "6";
    luaTable p;
    const chronoBibTime pointBack = RoundTrip(point, p);
    EXPECT_TRUE(p.IsString("rank"));
    EXPECT_EQ(pointBack.rankText, "5");
    EXPECT_EQ(pointBack.totalRankText, "6");
    // The penalty count was not set, so the field is left out.
    EXPECT_FALSE(p.IsInteger("nb_pena"));

    chronoPenaltyAdd penalty{"sig:0x2", 12, 3, 1};
    luaTable ack;
    // The reply has a key of its own and repeats the gate, but leaves out "owner".
    penalty.WriteAck(ack);
    EXPECT_EQ(ack.GetString("key"), "<penalty_ack>");
    EXPECT_EQ(ack.GetInt("gate"), 3);
    EXPECT_TRUE(ack.IsNil("owner"));
}

TEST(ChronoNotifyTest, JumpNotesForerunnerBaseTimesAndTheNextBibReadBackAsWritten)
{
    chronoBibNote note;
    note.bib = "12";
    note.longueur = "98.5";
    // The judges' marks are stored under letters: index 4 becomes "juge_e".
    note.juges[0] = "18.5";
    note.juges[4] = "17";
    note.note = "121.4";
    luaTable n;
    const chronoBibNote noteBack = RoundTrip(note, n);
    EXPECT_TRUE(n.IsString("juge_e"));
    EXPECT_EQ(noteBack.juges[0], "18.5");
    EXPECT_EQ(noteBack.juges[4], "17");
    // The mark travels as text and becomes a number only here.
    EXPECT_DOUBLE_EQ(noteBack.GetNote(), 121.4);
    // An empty or unreadable mark is none.
    for (const char* text : {"", "abc", "nan"})
    {
        note.note = text;
        // A mark of -1 stands for none. "nan" is in the list because common conversions accept it
        // as a number, and it would then spoil every comparison.
        EXPECT_DOUBLE_EQ(note.GetNote(), -1.0) << text;
    }

    chronoForerunnerBestBaseTime none;
    luaTable e;
    // Without a base time the record still names its point, and the missing "base_time" is what
    // tells the reader that there is none.
    none.Write(e);
    EXPECT_EQ(e.GetInt("passage"), -1);
    EXPECT_TRUE(e.IsNil("base_time"));
    chronoForerunnerBestBaseTime noneBack;
    noneBack.Read(e);
    EXPECT_FALSE(noneBack.hasBase);
    chronoForerunnerBestBaseTime base;
    // Zero could be a value, so this flag and not the time says whether there is a base.
    base.hasBase = true;
    base.bib = "O1";
    base.baseTime = 61000;
    base.handicap = 2.5;
    base.nom = "Ouvreur";
    luaTable b;
    const chronoForerunnerBestBaseTime baseBack = RoundTrip(base, b);
    EXPECT_TRUE(baseBack.hasBase);
    EXPECT_EQ(baseBack.baseTime, 61000);
    EXPECT_DOUBLE_EQ(baseBack.handicap, 2.5);
    EXPECT_EQ(baseBack.nom, "Ouvreur");

    // Point 0, then the bib.
    chronoBibNext next{0, "21"};
    luaTable reply;
    next.WriteLoadReply(reply);
    EXPECT_EQ(reply.GetString("key"), "<bib_next_load>");
    // The point is really 0 here, so a default of -7 shows that the field was written.
    EXPECT_EQ(reply.GetInt("passage", -7), 0);
    EXPECT_EQ(reply.GetString("bib"), "21");
}

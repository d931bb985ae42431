/*
 * Converts the records of the timing notifications between Lua tables and plain structs, and lists
 * the notification keys with their kind. Each struct pairs a Read with a Write over the same field
 * names, so a renamed field has to change in both. The Read side goes through ReadInt, ReadText
 * and ReadBool, which replace a missing or unusable value by a default instead of failing. That
 * default is often the only sign that a field was absent; where this would be ambiguous, the
 * struct holds an optional. Write adds fields to the record it is given and removes none, so a
 * reused record keeps what it held before.
 */
#include "chronoNotify.h"

#include <cmath>
#include <iterator>
#include <limits>

#include <lua.hpp>

#include "advString.h"
#include "luaTable.h"

// ================================================================ catalogue

const std::vector<chronoNotify::Entry>& chronoNotify::Catalogue()
{
    // Built on the first call. The entries hold the addresses of the key objects, not copies, so
    // those objects must outlive the list. OFFSET_TIME_LOAD has a kind of its own because its
    // answer is written into the request's record: chronoImpulseRouter fills the payload and
    // leaves the reply alone.
    static const std::vector<Entry> entries = {
        {&PASSAGE_ADD, Kind::Event},
        {&OFFSET_TIME, Kind::Event},
        {&OFFSET_TIME_LOAD, Kind::RequestInRecord},
        {&OFFSET_TIME_RESET, Kind::Event},
        {&PASSAGE_INSERT, Kind::Event},
        {&PASSAGE_UPDATE, Kind::Event},
        {&PASSAGE_ERASE, Kind::Event},
        {&PASSAGE_RELOAD, Kind::Event},
        {&PASSAGE_LOAD, Kind::Request},
        {&BIB_INSERT, Kind::Event},
        {&BIB_DELETE, Kind::Event},
        {&BIB_NEXT, Kind::Event},
        {&BIB_NEXT_LOAD, Kind::Request},
        {&BIB_LOAD, Kind::Request},
        {&BIB_TIME, Kind::Event},
        {&BIB_TIME_LAP, Kind::Event},
        {&BIB_PENALTY, Kind::Event},
        {&PENALTY_ADD, Kind::Request},
        {&BIB_NOTE, Kind::Event},
        {&BIB_RUNNING, Kind::Request},
        {&NET_TIME_ADD, Kind::Event},
        {&ON_COURSE, Kind::LiveMessage},
        {&NB_INTER, Kind::Event},
        {&RUN_ERASE, Kind::Event},
        {&RUN_RELOAD, Kind::Event},
        {&RACE_LOAD, Kind::Request},
        {&RANKING_LOAD, Kind::Request},
        {&STAT_RANKING, Kind::Event},
        {&STAT_RANKING_LOAD, Kind::Request},
        {&BEST_TIME, Kind::Event},
        {&BEST_TIME_LOAD, Kind::Request},
        {&FORERUNNER_TIME, Kind::Event},
        {&FORERUNNER_BEST_BASE_TIME, Kind::Event},
        {&FORERUNNER_LOAD, Kind::Request},
        {&MEDALS_LOAD, Kind::Request},
    };
    return entries;
}

// Compares the key's text with each entry in turn. For an unknown key `kind` is left as the caller
// set it, so the result must be tested first.
bool chronoNotify::FindKind(const wxString& key, Kind& kind)
{
    for (const Entry& entry : Catalogue())
        if (*entry.key == key)
        {
            kind = entry.kind;
            return true;
        }
    return false;
}

// ================================================================ fields

int32_t chronoNotify::ReadInt(luaTable& record, const char* field, int32_t def)
{
    // An integer, or a text of one in base 10 (outside senders write numbers
    // as texts).
    const luaKey key(field);
    int32_t value = def;
    if (record.TryGetInt(key, value))
        return value;
    // Only true numbers go on to the conversion from a real; a text such as "12.5" ends with the
    // default.
    if (record.GetType(key) == LUA_TNUMBER)
    {
        // A real without fraction (scripts compute times with reals).
        const double real = record.GetDouble(key, 0.0);
        // The range is tested before the cast, because converting a real that does not fit an
        // int32_t is undefined. So 83000.0 gives 83000, while 83000.5, 3e9, infinity and NaN give
        // the default.
        if (std::isfinite(real) && real == std::trunc(real) && real >= std::numeric_limits<int32_t>::min() &&
            real <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(real);
    }
    return def;
}

wxString chronoNotify::ReadText(luaTable& record, const char* field, const wxString& def)
{
    // The result of TryGetString is not looked at: the default is put in first and stands unless
    // the call stores a text over it.
    wxString value = def;
    record.TryGetString(field, value);
    return value;
}

bool chronoNotify::ReadBool(luaTable& record, const char* field, bool def)
{
    bool value = def;
    record.TryGetBool(field, value);
    return value;
}

namespace
{
using N = chronoNotify;

// Tells a missing field from any ordinary number, which a default of 0 or -1 could not do for a
// time difference. The lowest int32_t serves as the mark, so a record holding exactly -2147483648
// reads as having no value.
std::optional<int32_t> ReadOptionalInt(luaTable& record, const char* field)
{
    constexpr int32_t none = std::numeric_limits<int32_t>::min();
    const int32_t value = N::ReadInt(record, field, none);
    return value == none ? std::nullopt : std::optional<int32_t>(value);
}

// Without a value the field is not written at all, which ReadOptionalInt gives back as no value.
void WriteOptionalInt(luaTable& record, const char* field, const std::optional<int32_t>& value)
{
    if (value)
        record.SetInt(field, *value);
}

// Only true is ever written. The absence of "socket" means a local record, and passing false does
// not clear a "socket" that the record already has.
void WriteSocket(luaTable& record, bool socket)
{
    if (socket)
        record.SetBool("socket", true);
}
} // namespace

// ================================================================ impulses

void chronoPassageAdd::Read(luaTable& record)
{
    // -1 stands for no time, since 0 is midnight and a valid time of day. The router's clock
    // refuses anything below 0 for the same reason.
    time = N::ReadInt(record, "time", -1);
    signature = N::ReadText(record, "signature");
    passage = N::ReadPassage(record);
    // Cleared first, so that a struct read a second time does not keep the bib of the previous
    // impulse. A record without a bib stays distinct from one whose bib is an empty text.
    bib.reset();
    if (record.IsString("bib") || record.IsNumber("bib"))
        bib = N::ReadText(record, "bib");
    bibOld = N::ReadText(record, "bib_old");
    device = N::ReadText(record, "device");
    tag = N::ReadText(record, "tag");
    log = N::ReadInt(record, "log", -1);
    socket = N::IsRelayed(record);
}

void chronoPassageAdd::Write(luaTable& record) const
{
    record.SetInt("time", time).SetString("signature", signature).SetInt("passage", passage);
    // Left out when there is none, so the receiver can still tell "no bib" from an empty one.
    if (bib)
        record.SetString("bib", *bib);
    record.SetString("bib_old", bibOld).SetString("device", device).SetString("tag", tag).SetInt("log", log);
    WriteSocket(record, socket);
}

void chronoOffsetTime::Read(luaTable& record)
{
    // A missing offset reads as 0, the same as a device clock that agrees with the PC. With the
    // device at 36000500 and the PC at 36000000 the offset is 500; it is negative when the device
    // is behind.
    offset = N::ReadInt(record, "offset", 0);
    time = N::ReadInt(record, "time", -1);
}

void chronoOffsetTime::Write(luaTable& record) const
{
    record.SetInt("offset", offset).SetInt("time", time);
}

void chronoOffsetTimeLoad::Read(luaTable& record)
{
    offset = N::ReadInt(record, "offset", 0);
    time = N::ReadInt(record, "time", -1);
}

void chronoOffsetTimeLoad::Write(luaTable& record) const
{
    // The reply goes into the request's own record, so the key is written along with the values.
    // The plain offset event above carries only the two values.
    record.SetString("key", N::OFFSET_TIME_LOAD).SetInt("offset", offset).SetInt("time", time);
}

void chronoOffsetTimeReset::Read(luaTable& record)
{
    reset = N::ReadBool(record, "reset", false);
}

void chronoOffsetTimeReset::Write(luaTable& record) const
{
    record.SetBool("reset", reset);
}

void chronoPassageRow::Read(luaTable& record)
{
    passage = N::ReadPassage(record);
    // A missing sequence number becomes 0 here, whereas chronoPassageLoad uses -1 for the same
    // field.
    seq = N::ReadInt(record, "seq", 0);
    bib = N::ReadText(record, "bib");
    time = N::ReadInt(record, "time", -1);
    device = N::ReadText(record, "device");
    tag = N::ReadText(record, "tag");
    log = N::ReadInt(record, "log", -1);
    state = N::ReadText(record, "state");
    socket = N::IsRelayed(record);
}

void chronoPassageRow::Write(luaTable& record) const
{
    record.SetInt("passage", passage).SetInt("seq", seq).SetString("bib", bib).SetInt("time", time);
    record.SetString("device", device).SetString("tag", tag).SetInt("log", log).SetString("state", state);
    WriteSocket(record, socket);
}

void chronoPassageUpdate::Read(luaTable& record)
{
    change = N::ReadText(record, "change");
    bib = N::ReadText(record, "bib");
    passage = N::ReadPassage(record);
    seq = N::ReadInt(record, "seq", 0);
    // The default is 0 here, not the -1 of the other passage records, so a missing time cannot be
    // told from midnight.
    time = N::ReadInt(record, "time", 0);
    // Optional, since Write sends the former time only with a change of time.
    timePrevious = ReadOptionalInt(record, "time_previous");
    device = N::ReadText(record, "device");
    tag = N::ReadText(record, "tag");
    log = N::ReadInt(record, "log", -1);
    state = N::ReadText(record, "state");
    socket = N::IsRelayed(record);
}

void chronoPassageUpdate::Write(luaTable& record) const
{
    record.SetString("change", change).SetString("bib", bib).SetInt("passage", passage).SetInt("seq", seq);
    // `change` must be set before Write, as it picks the form of the time: a corrected 36000500
    // goes out as the text "36000500", any other change sends the number. Read needs no such case,
    // because ReadInt takes both forms.
    if (change == N::CHANGE_TIME)
    {
        // The grid writes the corrected time and the former one as texts.
        record.SetString("time", advString::FromInt(time));
        // With any other kind of change a former time held by the struct is not sent.
        if (timePrevious)
            record.SetString("time_previous", advString::FromInt(*timePrevious));
    }
    else
        record.SetInt("time", time);
    record.SetString("device", device).SetString("tag", tag).SetInt("log", log).SetString("state", state);
    WriteSocket(record, socket);
}

void chronoPassageErase::Read(luaTable& record)
{
    passage = N::ReadPassage(record);
}

void chronoPassageErase::Write(luaTable& record) const
{
    record.SetInt("passage", passage);
}

void chronoPassageLoad::Read(luaTable& record)
{
    passage = N::ReadPassage(record);
    // A request that says nothing about the order asks for the descending one, and -1 marks a
    // sequence or an order that was not given.
    orderDesc = N::ReadBool(record, "order_desc", true);
    seq = N::ReadInt(record, "seq", -1);
    order = N::ReadInt(record, "order", -1);
}

void chronoPassageLoad::Write(luaTable& record) const
{
    record.SetInt("passage", passage).SetBool("order_desc", orderDesc).SetInt("seq", seq).SetInt("order", order);
}

// ================================================================ bibs and times

void chronoBibNext::Read(luaTable& record)
{
    // A record without a passage is taken for the start, where chronoNetTimeAdd and the forerunner
    // records assume the finish.
    passage = N::ReadInt(record, "passage", N::PASSAGE_START);
    bib = N::ReadText(record, "bib");
}

void chronoBibNext::Write(luaTable& record) const
{
    record.SetInt("passage", passage).SetString("bib", bib);
}

// Sends the fields of the event with the key of the request in front, so a field added to Write
// reaches the reply as well.
void chronoBibNext::WriteLoadReply(luaTable& reply) const
{
    reply.SetString("key", N::BIB_NEXT_LOAD);
    Write(reply);
}

void chronoBibLoad::Read(luaTable& record)
{
    bib = N::ReadText(record, "bib");
    signature = N::ReadText(record, "signature");
}

void chronoBibLoad::Write(luaTable& record) const
{
    record.SetString("bib", bib);
    // An empty signature is left out. Read gives an empty text either way, so nothing is lost
    // between the two.
    if (!signature.empty())
        record.SetString("signature", signature);
}

void chronoBibTime::Read(luaTable& record)
{
    // Read before IsFinish() is asked, since the point decides which form the rest of the record
    // has.
    passage = N::ReadPassage(record);
    bib = N::ReadText(record, "bib");
    codeActivite = N::ReadText(record, "code_activite");
    codeManche = N::ReadInt(record, "code_manche", 0);
    nbManche = N::ReadInt(record, "nb_manche", 0);
    timeChrono = N::ReadInt(record, "time_chrono", -1);
    time = N::ReadInt(record, "time", -1);
    totalTime = N::ReadInt(record, "total_time", -1);
    // Zero and negative differences are real results, so only an absent field means that there is
    // none.
    diff = ReadOptionalInt(record, "diff");
    totalDiff = ReadOptionalInt(record, "total_diff");
    // Both forms use the fields "rank", "rank_categ" and "total_rank", as numbers at the finish
    // and as texts elsewhere, and they land in different members. The members of the other form
    // are not reset, so a struct read again for another kind of point still holds the earlier
    // values there.
    if (IsFinish())
    {
        rankChrono = N::ReadInt(record, "rank_chrono", 0);
        rankCategChrono = N::ReadInt(record, "rank_categ_chrono", 0);
        nbPena = N::ReadInt(record, "nb_pena", 0);
        baseTime = N::ReadInt(record, "base_time", -1);
        rank = N::ReadInt(record, "rank", 0);
        rankCateg = N::ReadInt(record, "rank_categ", 0);
        totalRank = N::ReadInt(record, "total_rank", 0);
        totalRankCateg = N::ReadInt(record, "total_rank_categ", 0);
        penalite = N::ReadText(record, "penalite");
        medal = N::ReadText(record, "medal");
    }
    else
    {
        rankText = N::ReadText(record, "rank");
        rankCategText = N::ReadText(record, "rank_categ");
        totalRankText = N::ReadText(record, "total_rank");
    }
}

void chronoBibTime::Write(luaTable& record) const
{
    record.SetString("key", N::BIB_TIME).SetInt("passage", passage).SetString("bib", bib);
    record.SetString("code_activite", codeActivite).SetInt("code_manche", codeManche).SetInt("nb_manche", nbManche);
    record.SetInt("time_chrono", timeChrono).SetInt("time", time).SetInt("total_time", totalTime);
    WriteOptionalInt(record, "diff", diff);
    WriteOptionalInt(record, "total_diff", totalDiff);
    // Must make the same choice as Read. A finish time sent in the other form would lack its
    // penalties, base time and medal, and its ranks would be texts.
    if (IsFinish())
    {
        record.SetInt("rank_chrono", rankChrono).SetInt("rank_categ_chrono", rankCategChrono);
        record.SetInt("nb_pena", nbPena).SetInt("base_time", baseTime).SetInt("rank", rank);
        record.SetInt("rank_categ", rankCateg).SetInt("total_rank", totalRank);
        record.SetInt("total_rank_categ", totalRankCateg).SetString("penalite", penalite).SetString("medal", medal);
    }
    else
        record.SetString("rank", rankText)
            .SetString("rank_categ", rankCategText)
            .SetString("total_rank", totalRankText);
}

void chronoBibTimeLap::Read(luaTable& record)
{
    // The bib is a number here, unlike in most of the other records: the text "12" reads as 12,
    // but a bib with letters such as "A12" becomes 0.
    bib = N::ReadInt(record, "bib", 0);
    passage = N::ReadInt(record, "passage", 0);
    lap = N::ReadInt(record, "lap", 0);
    time = N::ReadInt(record, "time", -1);
}

void chronoBibTimeLap::Write(luaTable& record) const
{
    record.SetInt("bib", bib).SetInt("passage", passage).SetInt("lap", lap).SetInt("time", time);
}

void chronoBibPenalty::Read(luaTable& record)
{
    signature = N::ReadText(record, "signature");
    // Column and value fall back to -1 rather than 0, so a missing one is not mistaken for a zero
    // that was really sent.
    col = N::ReadInt(record, "col", -1);
    value = N::ReadInt(record, "value", -1);
    bib = N::ReadText(record, "bib");
}

void chronoBibPenalty::Write(luaTable& record) const
{
    record.SetString("signature", signature).SetInt("col", col).SetInt("value", value).SetString("bib", bib);
}

namespace
{
// The position of a name is the index in `juges`, used by both Read and Write: "juge_a" is
// juges[0] and "juge_e" is juges[4]. A name added here needs an element more in that array.
const char* const kJudges[] = {"juge_a", "juge_b", "juge_c", "juge_d", "juge_e"};
}

// ToCDouble expects a decimal point whatever the locale: "118.5" gives 118.5, while "118,5" and an
// empty text give -1.0. The test for a finite value also turns a text such as "nan" into -1.0, so
// callers never get a value that breaks comparisons.
double chronoBibNote::GetNote() const
{
    double value = -1.0;
    return !note.empty() && note.ToCDouble(&value) && std::isfinite(value) ? value : -1.0;
}

void chronoBibNote::Read(luaTable& record)
{
    // All the values stay texts, the run code and number included, although chronoBibTime reads
    // those two as numbers. Marks are therefore passed on with the decimals they came with, and
    // only GetNote converts one.
    bib = N::ReadText(record, "bib");
    codeManche = N::ReadText(record, "code_manche");
    nbManche = N::ReadText(record, "nb_manche");
    plateforme = N::ReadText(record, "plateforme");
    vitesse = N::ReadText(record, "vitesse");
    longueur = N::ReadText(record, "longueur");
    for (size_t i = 0; i < std::size(kJudges); ++i)
        juges[i] = N::ReadText(record, kJudges[i]);
    noteLongueur = N::ReadText(record, "note_longueur");
    noteStyle = N::ReadText(record, "note_style");
    noteCompensation = N::ReadText(record, "note_compensation");
    note = N::ReadText(record, "note");
}

void chronoBibNote::Write(luaTable& record) const
{
    record.SetString("bib", bib).SetString("code_manche", codeManche).SetString("nb_manche", nbManche);
    record.SetString("plateforme", plateforme).SetString("vitesse", vitesse).SetString("longueur", longueur);
    for (size_t i = 0; i < std::size(kJudges); ++i)
        record.SetString(kJudges[i], juges[i]);
    record.SetString("note_longueur", noteLongueur).SetString("note_style", noteStyle);
    record.SetString("note_compensation", noteCompensation).SetString("note", note);
}

void chronoPenaltyAdd::Read(luaTable& record)
{
    owner = N::ReadText(record, "owner");
    bib = N::ReadInt(record, "bib", 0);
    gate = N::ReadInt(record, "gate", 0);
    // 0 may be a genuine penalty, so a missing one is -1.
    penalty = N::ReadInt(record, "penalty", -1);
}

void chronoPenaltyAdd::Write(luaTable& record) const
{
    record.SetString("owner", owner).SetInt("bib", bib).SetInt("gate", gate).SetInt("penalty", penalty);
}

// Repeats the bib, gate and penalty of the request under the key of the acknowledgement. The owner
// is not sent back, so the sender has to match the answer by those three values.
void chronoPenaltyAdd::WriteAck(luaTable& reply) const
{
    reply.SetString("key", N::PENALTY_ACK).SetInt("bib", bib).SetInt("gate", gate).SetInt("penalty", penalty);
}

void chronoNetTimeAdd::Read(luaTable& record)
{
    signature = N::ReadText(record, "signature");
    time = N::ReadInt(record, "time", -1);
    bib = N::ReadText(record, "bib");
    // A net time that names no timing point counts as a finish time.
    passage = N::ReadInt(record, "passage", N::PASSAGE_FINISH);
}

void chronoNetTimeAdd::Write(luaTable& record) const
{
    record.SetString("signature", signature).SetInt("time", time).SetString("bib", bib).SetInt("passage", passage);
}

// ================================================================ run and race

void chronoNbInter::Read(luaTable& record)
{
    nb = N::ReadInt(record, "nb", 0);
}

void chronoNbInter::Write(luaTable& record) const
{
    record.SetInt("nb", nb);
}

void chronoRunErase::Read(luaTable& record)
{
    codeEvenement = N::ReadInt(record, "code_evenement", 0);
    codeManche = N::ReadInt(record, "code_manche", 0);
}

void chronoRunErase::Write(luaTable& record) const
{
    // Writes its own key into the record, which most of the events here leave out.
    record.SetString("key", N::RUN_ERASE).SetInt("code_evenement", codeEvenement).SetInt("code_manche", codeManche);
}

void chronoRankingLoad::Read(luaTable& record)
{
    // The filters are carried as plain texts and neither parsed nor checked here; an empty one is
    // what a missing field gives.
    filter = N::ReadText(record, "filter");
    filterEpreuve = N::ReadText(record, "filter_epreuve");
    signature = N::ReadText(record, "signature");
}

void chronoRankingLoad::Write(luaTable& record) const
{
    record.SetString("filter", filter).SetString("filter_epreuve", filterEpreuve).SetString("signature", signature);
}

void chronoRaceLoad::Read(luaTable& record)
{
    filterEpreuve = N::ReadText(record, "filter_epreuve");
}

void chronoRaceLoad::Write(luaTable& record) const
{
    record.SetString("filter_epreuve", filterEpreuve);
}

void chronoStatRanking::Read(luaTable& record)
{
    // Each counter is read on its own and defaults to 0. The total is taken as sent and is not
    // compared with the sum of the others.
    total = N::ReadInt(record, "total", 0);
    ok = N::ReadInt(record, "ok", 0);
    dns = N::ReadInt(record, "dns", 0);
    dnf = N::ReadInt(record, "dnf", 0);
    dsq = N::ReadInt(record, "dsq", 0);
    ko = N::ReadInt(record, "ko", 0);
}

void chronoStatRanking::Write(luaTable& record) const
{
    record.SetInt("total", total).SetInt("ok", ok).SetInt("dns", dns).SetInt("dnf", dnf).SetInt("dsq", dsq);
    record.SetInt("ko", ko);
}

void chronoBestTimeLoad::Read(luaTable& record)
{
    // An empty request counts as forced; a sender that does not want this has to write false.
    force = N::ReadBool(record, "force", true);
}

void chronoBestTimeLoad::Write(luaTable& record) const
{
    record.SetBool("force", force);
}

// ================================================================ forerunners

void chronoForerunnerTime::Read(luaTable& record)
{
    passage = N::ReadInt(record, "passage", N::PASSAGE_FINISH);
    bib = N::ReadText(record, "bib");
    time = N::ReadInt(record, "time", -1);
    totalTime = N::ReadInt(record, "total_time", -1);
    codeManche = N::ReadInt(record, "code_manche", 0);
    nbManche = N::ReadInt(record, "nb_manche", 0);
    nom = N::ReadText(record, "nom");
    prenom = N::ReadText(record, "prenom");
}

void chronoForerunnerTime::Write(luaTable& record) const
{
    record.SetInt("passage", passage).SetString("bib", bib).SetInt("time", time).SetInt("total_time", totalTime);
    record.SetInt("code_manche", codeManche).SetInt("nb_manche", nbManche).SetString("nom", nom);
    record.SetString("prenom", prenom);
}

void chronoForerunnerBestBaseTime::Read(luaTable& record)
{
    passage = N::ReadInt(record, "passage", N::PASSAGE_FINISH);
    baseTime = N::ReadInt(record, "base_time", -1);
    // Derived from the base time, not sent as a field: 61230 gives true, while 0 or a missing base
    // time (-1) gives false.
    hasBase = baseTime > 0;
    bib = N::ReadText(record, "bib");
    time = N::ReadInt(record, "time", -1);
    totalTime = N::ReadInt(record, "total_time", -1);
    codeManche = N::ReadInt(record, "code_manche", 0);
    // Read as a real because ReadInt would refuse a fraction: 2.5 would come back as the default.
    handicap = record.IsNumber("handicap") ? record.GetDouble("handicap", 0.0) : 0.0;
    nom = N::ReadText(record, "nom");
    prenom = N::ReadText(record, "prenom");
    matric = N::ReadText(record, "matric");
}

void chronoForerunnerBestBaseTime::Write(luaTable& record) const
{
    record.SetInt("passage", passage);
    // Without a base time only the passage goes out, and Read turns that into hasBase false with a
    // base time of -1. Write goes by the flag and Read by the value, so whoever fills the struct
    // has to set both.
    if (!hasBase)
        return;
    record.SetString("bib", bib).SetInt("time", time).SetInt("total_time", totalTime).SetInt("base_time", baseTime);
    record.SetInt("code_manche", codeManche).SetDouble("handicap", handicap).SetString("nom", nom);
    record.SetString("prenom", prenom).SetString("matric", matric);
}

void chronoForerunnerLoad::Read(luaTable& record)
{
    // A request without the field asks for the best ones only; the full list needs an explicit
    // false.
    onlyBest = N::ReadBool(record, "only_best", true);
}

void chronoForerunnerLoad::Write(luaTable& record) const
{
    record.SetBool("only_best", onlyBest);
}

// The licence-check service's answer for 2,000 competitors (300 of them sent
// under a federation code from the correspondence) turned into row pairs:
// ReadVerifLicences beside a bare cJSON walk filling the same table with one
// hash look-up per object. Both parse the same answer text.
#include <memory>
#include <string>
#include <unordered_map>

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>

#include "benchRatio.h"
#include "myBase.h"
#include "sqlTable.h"

namespace
{
constexpr int kCompetitors = 2000;
constexpr int kMapped = 300;

// Index i names the same competitor in the stored table, the mapping and the answer text. For i =
// 5 the table holds LOC5, the mapping pairs LOC5 with KVB5 and the answer says KVB5; for i = 300
// the table and the answer both say KVB300 and the mapping has no row.
struct LicenceAnswer
{
    LicenceAnswer()
    {
        competitors = std::make_unique<sqlTable>("Coureur");
        for (const char* column : {"Code_coureur", "Sexe", "Nom", "Prenom"})
            competitors->AddColumnChar(column, 40);
        competitors->AddColumnLong("An");
        mapping.reset(myBase::NewTableCorrespondanceLicence());
        text = R"({"fichierValidite": 1, "fichierDonnees": [)";
        for (int i = 0; i < kCompetitors; ++i)
        {
            const std::string n = std::to_string(i);
            const int row = competitors->AddRow();
            const std::string code = (i < kMapped ? "LOC" : "KVB") + n;
            competitors->SetCellByName("Code_coureur", row, code);
            competitors->SetCellByName("Sexe", row, i % 2 ? "M" : "F");
            competitors->SetCellByName("Nom", row, "Nom" + n);
            competitors->SetCellByName("Prenom", row, "Prenom" + n);
            competitors->SetCellIntByName("An", row, 1950 + i % 60);
            if (i < kMapped)
            {
                const int pair = mapping->AddRow();
                mapping->SetCellByName("Code_local", pair, code);
                mapping->SetCellByName("Code_www", pair, "KVB" + n);
            }
            // The comma goes before each object but the first, which keeps the array valid JSON.
            // Every seventh object (i = 0, 7, 14 ...) reports error 320 on field 12, while
            // validite is 1 in all of them.
            text += std::string(i ? "," : "") + R"({"fichierCode": "KVB)" + n + R"(", "validite": 1, "erreurCode": )" +
                    (i % 7 ? "0" : "320") + R"(, "erreurChamp": )" + (i % 7 ? "0" : "12") +
                    R"(, "licenceType": "CMP", "licenceNumero": "9)" + n + R"(", "kvbIdentites": [{"kvbNom": "NOM)" +
                    n + R"(", "kvbPrenom": "Prenom", "kvbSexe": "M", "kvbDna": "1990"}]})";
        }
        text += "]}";
    }
    std::unique_ptr<sqlTable> competitors;
    std::unique_ptr<sqlTable> mapping;
    std::string text;
};

// Built at the first call and kept until the program ends. Both benchmarks call it ahead of their
// loop, so building is not timed, and both read the same object, so neither may change it.
LicenceAnswer& Answer()
{
    static LicenceAnswer answer;
    return answer;
}

void LicenceCheckOurs(benchmark::State& state)
{
    LicenceAnswer& answer = Answer();
    myBase base(nullptr);
    for (auto _ : state)
    {
        // Each round hands the call its own copy of the mapping, so the shared one stays as built;
        // the copying counts in the measured time.
        sqlTable mapping(*answer.mapping, true, false, false, true);
        std::unique_ptr<sqlTable> result(
            base.ReadVerifLicences(cJSON_Parse(answer.text.c_str()), answer.competitors.get(), &mapping));
        // Two rows are expected per object, 4,000 in all. SkipWithError does not leave the loop
        // body, so the line below also runs with a null result, of which it takes the pointer
        // alone.
        if (!result || result->GetNbRows() != 2 * kCompetitors)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(result.get());
    }
    // The name is the part before the slash that both registrations share; 2.0 is the goal for the
    // time of ours over ref.
    benchRatio::SetGoal("LicenceCheck2000", 2.0);
}

// The floor: the same table and cells set from each object, with the
// columns found once, the local code found through one hash look-up and
// the competitor through another.
void LicenceCheckRef(benchmark::State& state)
{
    LicenceAnswer& answer = Answer();
    for (auto _ : state)
    {
        // Both look-up maps are filled inside the loop, so their cost is part of the reference
        // time. This one leads from the sent code to the stored one, KVB5 to LOC5.
        std::unordered_map<std::string, std::string> local;
        for (int r = 0; r < answer.mapping->GetNbRows(); ++r)
            local[answer.mapping->GetCellByName("Code_www", r).ToStdString()] =
                answer.mapping->GetCellByName("Code_local", r).ToStdString();
        std::unordered_map<std::string, int> rows;
        for (int r = 0; r < answer.competitors->GetNbRows(); ++r)
            rows[answer.competitors->GetCellByName("Code_coureur", r).ToStdString()] = r;
        // Taking its columns from the competitors table gives the identity columns the same index
        // in both tables; the last cell copy in the loop reads and writes with that one index.
        sqlTable result(*answer.competitors, false, false, false, true);
        const int id = result.AddColumnLong("json_id");
        const int alternate = result.AddColumnLong("json_alternate");
        const int origine = result.AddColumnChar("json_origine");
        const int validite = result.AddColumnLong("json_validite");
        const int erreurCode = result.AddColumnLong("json_erreurCode");
        const int erreurChamp = result.AddColumnLong("json_erreurChamp");
        const int licenceType = result.AddColumnChar("json_licenceType");
        const int commentaire = result.AddColumnChar("json_Commentaire");
        const int code = result.GetIndexColumn("Code_coureur");
        const int identity[] = {result.GetIndexColumn("Nom"), result.GetIndexColumn("Prenom"),
                                result.GetIndexColumn("Sexe"), result.GetIndexColumn("An")};
        // Paired by position with identity: kvbNom goes to Nom and kvbDna to An.
        const char* const keys[] = {"kvbNom", "kvbPrenom", "kvbSexe", "kvbDna"};
        cJSON* json = cJSON_Parse(answer.text.c_str());
        const cJSON* object = nullptr;
        int n = 0;
        // The fixture writes every key read here into each object, and the look-ups are not tested
        // for null: a key dropped there breaks this loop.
        cJSON_ArrayForEach(object, cJSON_GetObjectItem(json, "fichierDonnees"))
        {
            std::string sent = cJSON_GetObjectItem(object, "fichierCode")->valuestring;
            // L takes the stored competitor, F the federation's identity. The object's number n in
            // json_id and json_alternate ties the two rows together; the error code and field go
            // to L alone.
            const int L = result.AddRow();
            const int F = result.AddRow();
            ++n;
            const int valid = cJSON_GetObjectItem(object, "validite")->valueint;
            for (const int row : {L, F})
            {
                result.SetCellInt(id, row, n);
                result.SetCellInt(alternate, row, n);
                result.SetCellInt(validite, row, valid);
            }
            result.SetCell(origine, L, "Valdrin");
            result.SetCell(origine, F, "KVB");
            result.SetCellInt(erreurCode, L, cJSON_GetObjectItem(object, "erreurCode")->valueint);
            result.SetCell(commentaire, L, "texte");
            result.SetCellInt(erreurChamp, L, cJSON_GetObjectItem(object, "erreurChamp")->valueint);
            result.SetCell(commentaire, F, "texte");
            result.SetCell(licenceType, L, cJSON_GetObjectItem(object, "licenceType")->valuestring);
            result.SetCell(code, F, cJSON_GetObjectItem(object, "licenceNumero")->valuestring);
            const cJSON* person = cJSON_GetArrayItem(cJSON_GetObjectItem(object, "kvbIdentites"), 0);
            for (int i = 0; i < 4; ++i)
                result.SetCell(identity[i], F, cJSON_GetObjectItem(person, keys[i])->valuestring);
            // The mapping comes first because the competitors are stored under their local code:
            // KVB5 becomes LOC5 and is then found at row 5. KVB300 has no mapping and is looked up
            // as sent. A code that is not stored would leave the identity cells of L unset.
            const auto mapped = local.find(sent);
            if (mapped != local.end())
                sent = mapped->second;
            result.SetCell(code, L, sent);
            const auto found = rows.find(sent);
            if (found != rows.end())
                for (int i = 0; i < 4; ++i)
                    result.SetCell(identity[i], L, answer.competitors->GetCell(identity[i], found->second));
        }
        // The valuestring pointers belong to this tree, so it is freed after the last object is
        // read.
        cJSON_Delete(json);
        benchmark::DoNotOptimize(result.GetNbRows());
    }
}
} // namespace

BENCHMARK(LicenceCheckOurs)->Name("LicenceCheck2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LicenceCheckRef)->Name("LicenceCheck2000/ref")->Unit(benchmark::kMillisecond);

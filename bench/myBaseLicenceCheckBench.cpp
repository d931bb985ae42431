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
            text += std::string(i ? "," : "") + R"({"fichierCode": "KVB)" + n + R"(", "validite": 1, "erreurCode": )" +
                    (i % 7 ? "0" : "320") + R"(, "erreurChamp": )" + (i % 7 ? "0" : "12") +
                    R"(, "licenceType": "CMP", "licenceNumero": "9)" + n +
                    R"(", "kvbIdentites": [{"kvbNom": "NOM)" + n + R"(", "kvbPrenom": "Prenom", "kvbSexe": "M", "kvbDna": "1990"}]})";
        }
        text += "]}";
    }
    std::unique_ptr<sqlTable> competitors;
    std::unique_ptr<sqlTable> mapping;
    std::string text;
};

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
        sqlTable mapping(*answer.mapping, true, false, false, true);
        std::unique_ptr<sqlTable> result(
            base.ReadVerifLicences(cJSON_Parse(answer.text.c_str()), answer.competitors.get(), &mapping));
        if (!result || result->GetNbRows() != 2 * kCompetitors)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(result.get());
    }
    benchRatio::SetGoal("LicenceCheck2000", 2.0);
}

// The floor: the same table, its cells set from each object, the local code
// found through one hash look-up, the competitor through another.
void LicenceCheckRef(benchmark::State& state)
{
    LicenceAnswer& answer = Answer();
    for (auto _ : state)
    {
        std::unordered_map<std::string, std::string> local;
        for (int r = 0; r < answer.mapping->GetNbRows(); ++r)
            local[answer.mapping->GetCellByName("Code_www", r).ToStdString()] =
                answer.mapping->GetCellByName("Code_local", r).ToStdString();
        std::unordered_map<std::string, int> rows;
        for (int r = 0; r < answer.competitors->GetNbRows(); ++r)
            rows[answer.competitors->GetCellByName("Code_coureur", r).ToStdString()] = r;
        sqlTable result(*answer.competitors, false, false, false, true);
        for (const char* column : {"json_id", "json_alternate", "json_validite", "json_erreurCode", "json_erreurChamp"})
            result.AddColumnLong(column);
        for (const char* column : {"json_origine", "json_licenceType", "json_Commentaire"})
            result.AddColumnChar(column);
        cJSON* json = cJSON_Parse(answer.text.c_str());
        const cJSON* object = nullptr;
        int n = 0;
        cJSON_ArrayForEach(object, cJSON_GetObjectItem(json, "fichierDonnees"))
        {
            std::string code = cJSON_GetObjectItem(object, "fichierCode")->valuestring;
            const int L = result.AddRow();
            const int F = result.AddRow();
            ++n;
            for (const int row : {L, F})
            {
                result.SetCellIntByName("json_id", row, n);
                result.SetCellIntByName("json_validite", row, cJSON_GetObjectItem(object, "validite")->valueint);
            }
            result.SetCellIntByName("json_erreurCode", L, cJSON_GetObjectItem(object, "erreurCode")->valueint);
            result.SetCellIntByName("json_erreurChamp", L, cJSON_GetObjectItem(object, "erreurChamp")->valueint);
            result.SetCellByName("json_licenceType", L, cJSON_GetObjectItem(object, "licenceType")->valuestring);
            result.SetCellByName("Code_coureur", F, cJSON_GetObjectItem(object, "licenceNumero")->valuestring);
            const cJSON* identity = cJSON_GetArrayItem(cJSON_GetObjectItem(object, "kvbIdentites"), 0);
            result.SetCellByName("Nom", F, cJSON_GetObjectItem(identity, "kvbNom")->valuestring);
            const auto mapped = local.find(code);
            if (mapped != local.end())
                code = mapped->second;
            result.SetCellByName("Code_coureur", L, code);
            const auto found = rows.find(code);
            if (found != rows.end())
                result.SetCellByName("Nom", L, answer.competitors->GetCellByName("Nom", found->second));
        }
        cJSON_Delete(json);
        benchmark::DoNotOptimize(result.GetNbRows());
    }
}
} // namespace

BENCHMARK(LicenceCheckOurs)->Name("LicenceCheck2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LicenceCheckRef)->Name("LicenceCheck2000/ref")->Unit(benchmark::kMillisecond);

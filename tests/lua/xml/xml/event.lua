-- An event with its races and their results. The export generates one
-- "course" per row of "Epreuve" and, per race, one "resultat" per row its
-- function selects from "Resultat"; the import of such a file adds a row
-- for each element it reads, so that an exported file comes back into the
-- same cells.
local function AddRow(name)
    local t = base:GetTable(name)
    return t, t:AddRow()
end

function EventBefore(root)
    if mode == "export" then
        base:GetTable("Evenement"):CopyRowToRecord(0)
    else
        local e, row = AddRow("Evenement")
        e:SetCell("Code", row, root.attributes.code)
    end
end

function EventAfter(root)
    if mode == "export" then
        local e = base:GetTable("Evenement")
        -- "interne" is not described: it is not written.
        root.attributes = { officiel = true, interne = "x", code = e:GetCell("Code", 0) }
    end
end

-- Export: the races to generate (called with the event's node). Import:
-- called with each race read, whose row it adds.
function RaceBefore(node)
    if mode == "export" then return base:GetTable("Epreuve") end
    local e, row = AddRow("Epreuve")
    race = tonumber(node.attributes.code)
    e:SetCell("Code", row, race)
end

function RaceAfter(node)
    if mode == "export" then
        local e = base:GetTable("Epreuve")
        node.attributes = { code = e:GetRecord():GetInt("Code") }
        -- Seen by the test: a change of the record ends up in its row.
        e:GetRecord():Set("Exporte", 1)
    end
end

-- Export: the results of the race being generated, in a table of their own.
function ResultsBefore(node)
    if mode == "import" then
        local t, row = AddRow("Resultat_Course")
        t:SetCell("Code_epreuve", row, race)
        return nil
    end
    local race = base:GetTable("Epreuve"):GetRecord():GetInt("Code")
    local all = base:GetTable("Resultat")
    local rows = base:GetTable("Resultat_Course")
    rows:RemoveAllRows()
    for i = 0, all:GetNbRows() - 1 do
        if all:GetCellInt("Code_epreuve", i) == race then
            local r = rows:AddRow()
            rows:SetCell("Code_epreuve", r, race)
            rows:SetCell("Dossard", r, all:GetCellInt("Dossard", i))
            rows:SetCell("Nom", r, all:GetCell("Nom", i))
            rows:SetCell("Tps", r, all:GetCellInt("Tps", i))
        end
    end
    return rows
end

xmlDescription = {
    name = "evenement",
    before = "EventBefore",
    after = "EventAfter",
    attributes = { { name = "code", optional = false }, { name = "officiel", value = "0|1", optional = true } },
    children = {
        { name = "nom", field = "Evenement.Nom" },
        { name = "lieu", field = "Evenement.Lieu", required = "0-1" },
        {
            name = "course",
            required = "1-20",
            before = "RaceBefore",
            after = "RaceAfter",
            attributes = { { name = "code", type_value = "integer" } },
            children = {
                { name = "discipline", field = "Epreuve.Discipline" },
                {
                    name = "resultat",
                    required = "0-500",
                    before = "ResultsBefore",
                    children = {
                        { name = "dossard", field = "Resultat_Course.Dossard", content = "integer" },
                        { name = "nom", field = "Resultat_Course.Nom" },
                        { name = "temps", field = "Resultat_Course.Tps", content = "integer" },
                    },
                },
            },
        },
    },
}

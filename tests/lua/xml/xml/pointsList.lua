-- A federation points list: one "coureur" element per competitor, each of
-- its children filling one column of the table "Points" in the row its
-- "before" function adds.
xmlDescription = {
    name = "liste",
    attributes = {
        { name = "type", value = "points|licences" },
        { name = "saison", type_value = "integer" },
        { name = "version", type_value = "decimal", optional = true },
    },
    children = {
        {
            name = "coureur",
            required = "0-1000000",
            before = "NewCompetitor",
            children = {
                { name = "code", field = "Points.Code", maxlen = 10 },
                { name = "nom", field = "Points.Nom" },
                { name = "prenom", field = "Points.Prenom", required = "0-1" },
                { name = "sexe", field = "Points.Sexe", content = { "M", "F" } },
                { name = "points", field = "Points.Points", content = "decimal" },
            },
        },
    },
}

function NewCompetitor(node)
    base:GetTable("Points"):AddRow()
end

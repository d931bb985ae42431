-- The exchange formats the tests know: a points list (import), an event
-- (export, and import of what was exported) and a format whose description
-- script forgets its description.
xmlProtocol = {
    "a text is no protocol",
    {
        name = "POINTS",
        description = "pointsList.lua",
        import = {
            name = "liste",
            attributes = { { name = "type", value = "points" } },
            children = { { name = "coureur" } },
        },
        export = function() return false end,
    },
    {
        name = "BROKEN",
        description = "noDescription.lua",
        import = { name = "broken" },
        export = function() return exportBroken == true end,
    },
    {
        name = "EVENT",
        description = "event.lua",
        import = { name = "evenement", attributes = { { name = "code" } } },
        export = function() return exportEvent == true end,
    },
}

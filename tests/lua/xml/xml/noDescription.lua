-- A description script that defines no "xmlDescription".
description = { name = "broken" }

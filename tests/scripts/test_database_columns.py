#!/usr/bin/env python3
"""The check of scripts/make-database-schema that every column the program's
SQL names exists in the schema: texts the program writes, with the faults it
must find and the shapes it must pass over, against a small schema."""

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load_script():
    loader = importlib.machinery.SourceFileLoader(
        "make_database_schema", os.path.join(ROOT, "scripts", "make-database-schema"))
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


SCRIPT = load_script()

# The points lists as the shipped schema had them before they got their
# start of validity and description; the timing records as an earlier
# program's upgrade left them (no connector).
SCHEMA = """
table Liste key=Code_liste,Type_classement
  Code_liste int nn
  Type_classement char(10) nn
  Libelle char(60)
table Evenement key=Code
  Code int nn ai
  Nom varchar(100)
  Commentaire varchar(255)
  Code_liste int
table Resultat key=Code_evenement,Code_coureur
  Code_evenement int nn
  Code_coureur char(15) nn
  Nom char(30)
  Clt int
  Dossard char(8)
table Coureur key=Code_coureur
  Code_coureur char(15) nn
  Nom char(30)
table Resultat_Chrono key=Code_evenement,Code_manche,Seq
  Code_evenement int nn
  Code_manche int nn
  Seq int nn
  Connector char(30) until=220
  Device char(30) since=220
"""


class ColumnCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
            f.write(SCHEMA)
        cls.tables = SCRIPT.read_master(f.name)
        os.unlink(f.name)

    def faults(self, text, name="app/myBaseSample.cpp"):
        return [f.split(": ", 1)[1] for f in SCRIPT.check_source(name, text, self.tables)]

    def test_columns_the_schema_lacks_are_found(self):
        cases = [
            # The list choice's select: the statement in pieces around a value.
            ('sql = "Select * From Liste " "Where Type_classement = \'" + type + "\' Order By Validfrom, Code_liste";',
             ["Liste has no column Validfrom"]),
            ('grid = engine->SelectTable("Select Code_liste, Commentaire From Liste");',
             ["Liste has no column Commentaire"]),
            # The condition writer's columns, with and without the table.
            ('ReadRow("Liste", myBaseWhere().Int("Code_list", list).Text("Type_classement", type).Str());',
             ["Liste has no column Code_list"]),
            ('where.Int("Code_evenment", event);', ["no table has a column Code_evenment"]),
            ('where.Add("Dosard Is Not Null");', ["no table has a column Dosard"]),
            # Aliases, updates and inserts.
            ('q("Select a.Nom, b.Prenom From Resultat a, Coureur b Where a.Code_coureur = b.Code_coureur");',
             ["Coureur has no column Prenom"]),
            ('q(L"Update Resultat Set Clt = 1, Rang = 2 Where Code_evenement = " + code);',
             ["Resultat has no column Rang"]),
            ('q("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Connector) Values (1, 1, 1, \'COM1\')");',
             ["Resultat_Chrono has no column Connector"]),
            # A column of another table of the schema is no answer.
            ('q("Select Commentaire From Liste Where Code_liste = 3");', ["Liste has no column Commentaire"]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(self.faults(text), expected)

    def test_the_line_of_the_statement_is_given(self):
        text = 'int a;\n\n// comment "Select Nope From Liste"\nq("Select Code_liste"\n  " From Liste Order By Nope");\n'
        self.assertEqual(SCRIPT.check_source("app/x.cpp", text, self.tables), ["app/x.cpp:4: Liste has no column Nope"])

    def test_what_is_not_a_column_of_the_schema_is_passed_over(self):
        cases = [
            # Values between quotes, formats, variables, expression aliases.
            'q("Select Count(*) Nb From Resultat Where Nom = \'Validfrom\' And Clt > %d");',
            'q("Select Max(Clt) As Best From Resultat");',
            'q("DECLARE @r int; SELECT @r");',
            # Schema changes, tables of another database or made in memory.
            'q("Alter Table Liste Add Validfrom DATE NULL");',
            'q("Select Numero_Open From Bris_Alp Where Code = 1");',
            # A table whose name is code: its own columns are unknown.
            'q("Select a.* From " + table + " a, Coureur b Where a.Code = b.Code_coureur");',
            # One-word literals are values, not SQL; so are the literals of
            # a statement without the condition writer.
            'where.Text("Code_liste", type == "FIS" ? "IA" : "FAU");',
            'choices.Add("Liste des options");',
            # Comments and character literals.
            "/* Select Nope From Liste */ char c = '\"'; q(\"Select Code_liste From Liste\");",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.assertEqual(self.faults(text), [])

    def test_the_upgrade_may_name_a_column_of_any_version(self):
        text = 'q("Select Connector From Resultat_Chrono");'
        self.assertEqual(self.faults(text, "app/myBaseUpgrade.cpp"), [])
        self.assertEqual(self.faults(text), ["Resultat_Chrono has no column Connector"])

    def test_sql_scripts_are_checked_statement_by_statement(self):
        text = "-- Update Liste Set Nope = 1;\nUpdate Liste Set Libelle = 'a';\nUpdate Liste Set Validfrom = '2022-01-01';\n"
        self.assertEqual(self.faults(text, "resources/maj/x.sql"), ["Liste has no column Validfrom"])


if __name__ == "__main__":
    unittest.main()

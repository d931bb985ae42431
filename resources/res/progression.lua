-- Duel progressions: the shape of the rounds of a race run as a
-- qualification followed by duels (ski cross, snowboard cross, knock-out
-- sprints, the ski-school duel race).
--
-- Each entry of duel_progression is one progression, chosen by the program
-- for the number of competitors of the race (dimension_min .. dimension)
-- and, among those, the one that names the most matching race codes
-- (activite, entite, discipline, niveau; an entry that names one with
-- another value is never chosen).
--   progression : the rounds, round 1 first; each round an array of duels,
--                 each duel an array of lanes, each lane the text of where
--                 its competitor comes from ("Q1": qualification rank 1,
--                 "2.1.1": round 2, duel 1, rank 1)
--   label       : the round labels (optional)
--   GetLabelTour: function(self, round) returning a round label (optional)
-- A progression whose name contains "Mont_Desc" ranks the competitors
-- of each duel of every round (the bib breaks ties) instead of the last
-- round's duels before the others.

local function label_finals(self, round)
	if round == #self.progression then
		return "Finale"
	end
	return self.label[round] or ("Tour " .. round)
end

duel_progression = {
	-- Up to 4 competitors: one final.
	P4 = {
		dimension = 4, dimension_min = 2,
		progression = {
			{ { "Q1", "Q2", "Q3", "Q4" } },
		},
		label = { "Finale" },
	},

	-- 5 to 8 competitors: two semi-finals, then a small final and a final.
	P8 = {
		dimension = 8, dimension_min = 5,
		progression = {
			{ { "Q1", "Q4", "Q5", "Q8" }, { "Q2", "Q3", "Q6", "Q7" } },
			{ { "1.1.1", "1.1.2", "1.2.1", "1.2.2" }, { "1.1.3", "1.1.4", "1.2.3", "1.2.4" } },
		},
		label = { "1/2 Finale", "Finale" },
	},

	-- 9 to 16 competitors: quarter-finals, semi-finals, finals.
	P16 = {
		dimension = 16, dimension_min = 9,
		progression = {
			{ { "Q1", "Q8", "Q9", "Q16" }, { "Q4", "Q5", "Q12", "Q13" },
			  { "Q2", "Q7", "Q10", "Q15" }, { "Q3", "Q6", "Q11", "Q14" } },
			{ { "1.1.1", "1.1.2", "1.2.1", "1.2.2" }, { "1.3.1", "1.3.2", "1.4.1", "1.4.2" } },
			{ { "2.1.1", "2.1.2", "2.2.1", "2.2.2" }, { "2.1.3", "2.1.4", "2.2.3", "2.2.4" } },
		},
		label = { "1/4 Finale", "1/2 Finale", "Finale" },
	},

	-- 17 to 32 competitors: eighth-finals, then as above.
	P32 = {
		dimension = 32, dimension_min = 17,
		progression = {
			{ { "Q1", "Q16", "Q17", "Q32" }, { "Q8", "Q9", "Q24", "Q25" },
			  { "Q4", "Q13", "Q20", "Q29" }, { "Q5", "Q12", "Q21", "Q28" },
			  { "Q2", "Q15", "Q18", "Q31" }, { "Q7", "Q10", "Q23", "Q26" },
			  { "Q3", "Q14", "Q19", "Q30" }, { "Q6", "Q11", "Q22", "Q27" } },
			{ { "1.1.1", "1.1.2", "1.2.1", "1.2.2" }, { "1.3.1", "1.3.2", "1.4.1", "1.4.2" },
			  { "1.5.1", "1.5.2", "1.6.1", "1.6.2" }, { "1.7.1", "1.7.2", "1.8.1", "1.8.2" } },
			{ { "2.1.1", "2.1.2", "2.2.1", "2.2.2" }, { "2.3.1", "2.3.2", "2.4.1", "2.4.2" } },
			{ { "3.1.1", "3.1.2", "3.2.1", "3.2.2" }, { "3.1.3", "3.1.4", "3.2.3", "3.2.4" } },
		},
		label = { "1/8 Finale", "1/4 Finale", "1/2 Finale" },
		GetLabelTour = label_finals,
	},
}

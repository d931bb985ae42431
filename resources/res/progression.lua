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
--                 its competitor comes from:
--                   "5"        the 5th competitor in bib order;
--                   "1/2"      the winner of duel 2 of the round before;
--                   "3/1/2"    the third of duel 1 of round 2;
--                   "3-4/1-2/1/1/duel"  the fastest of the third and fourth
--                              of duels 1 and 2 of round 1 (without "duel":
--                              the first of them in bib order).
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

-- The lanes of a final and a small final from the first two and the last
-- two of each duel of the round before.
local function finals(duels)
	local final, small = {}, {}
	for d = 1, duels do
		final[#final + 1] = "1/" .. d
		final[#final + 1] = "2/" .. d
		small[#small + 1] = "3/" .. d
		small[#small + 1] = "4/" .. d
	end
	return { final, small }
end

-- The duels of a round whose duels take the first two of pairs of duels
-- of the round before.
local function halves(duels)
	local round = {}
	for d = 1, duels, 2 do
		round[#round + 1] = { "1/" .. d, "2/" .. d, "1/" .. (d + 1), "2/" .. (d + 1) }
	end
	return round
end

duel_progression = {
	-- Up to 4 competitors: one final.
	P4 = {
		dimension = 4, dimension_min = 2,
		progression = {
			{ { "1", "2", "3", "4" } },
		},
		label = { "Finale" },
	},

	-- 5 to 8 competitors: two semi-finals, then a final and a small final.
	P8 = {
		dimension = 8, dimension_min = 5,
		progression = {
			{ { "1", "4", "5", "8" }, { "2", "3", "6", "7" } },
			finals(2),
		},
		label = { "1/2 Finale", "Finale" },
	},

	-- 9 to 16 competitors: quarter-finals, semi-finals, finals.
	P16 = {
		dimension = 16, dimension_min = 9,
		progression = {
			{ { "1", "8", "9", "16" }, { "4", "5", "12", "13" },
			  { "2", "7", "10", "15" }, { "3", "6", "11", "14" } },
			halves(4),
			finals(2),
		},
		label = { "1/4 Finale", "1/2 Finale", "Finale" },
	},

	-- 17 to 32 competitors: eighth-finals, then as above.
	P32 = {
		dimension = 32, dimension_min = 17,
		progression = {
			{ { "1", "16", "17", "32" }, { "8", "9", "24", "25" },
			  { "4", "13", "20", "29" }, { "5", "12", "21", "28" },
			  { "2", "15", "18", "31" }, { "7", "10", "23", "26" },
			  { "3", "14", "19", "30" }, { "6", "11", "22", "27" } },
			halves(8),
			halves(4),
			finals(2),
		},
		label = { "1/8 Finale", "1/4 Finale", "1/2 Finale" },
		GetLabelTour = label_finals,
	},
}

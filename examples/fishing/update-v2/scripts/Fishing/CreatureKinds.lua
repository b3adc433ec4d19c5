-- Version 2 of the creature kinds' looks: kind 5 is now the golden lanternfish, bigger and gold.
return {
    { name = "minnow", tint = { 1.0, 1.0, 1.0 }, scale = 0.7 },
    { name = "sunfish", tint = { 1.0, 0.95, 0.55 }, scale = 0.8 },
    { name = "bluefin", tint = { 0.7, 0.9, 1.0 }, scale = 0.95 },
    { name = "lilac ray", tint = { 0.8, 0.75, 1.0 }, scale = 1.1 },
    { name = "golden lanternfish", tint = { 1.0, 0.75, 0.15 }, scale = 1.5 },
}

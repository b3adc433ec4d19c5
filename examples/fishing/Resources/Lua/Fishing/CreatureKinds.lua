-- The look of creature kinds 1..5 (the server's kinds): tint of body, tail and fin, and size.
return {
    { name = "minnow", tint = { 1.0, 1.0, 1.0 }, scale = 0.7 },
    { name = "sunfish", tint = { 1.0, 0.95, 0.55 }, scale = 0.8 },
    { name = "bluefin", tint = { 0.7, 0.9, 1.0 }, scale = 0.95 },
    { name = "lilac ray", tint = { 0.8, 0.75, 1.0 }, scale = 1.1 },
    { name = "reef grouper", tint = { 0.6, 1.0, 0.6 }, scale = 1.35 },
}

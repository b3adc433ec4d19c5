-- The logged-in player as the server last told: nickname and coins. Net keeps it current from every reply
-- that carries coins, so a window opened later shows the latest.
return { nickname = nil, coins = 0 }

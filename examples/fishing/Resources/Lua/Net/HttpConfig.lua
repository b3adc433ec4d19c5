-- Run by the update window before every list request; it reads the global UpdateUrl (ending with "/").
-- scripts/run-demo.sh points it at the update server it starts.
UpdateUrl = os.getenv("LUMBERA_UPDATE_URL") or "http://127.0.0.1:8765/"

-- Run by ardour7-lua (Ardour's headless Lua session tool) with a JACK server running:
-- creates a session, finds Kelvane among the scanned VST3 plug-ins, inserts it on a
-- stereo track and lets the session roll for three seconds.

local folder = assert (os.getenv ("KELVANE_SESSION_DIR"), "KELVANE_SESSION_DIR is not set")
AudioEngine:set_backend ("JACK", "", "")
local s = create_session (folder, "kelvane-check", 48000)
assert (s, "no session")
print ("engine running:", AudioEngine:running ())
local listed = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
  if p.name == "Kelvane" and p.type == ARDOUR.PluginType.VST3 then listed = p end
end
assert (listed, "Kelvane is not among the VST3 plug-ins")
print ("listed:", listed.name, "|", listed.creator, "|", listed.category, "| audio in", listed.n_inputs:n_audio (), "out", listed.n_outputs:n_audio ())
local tracks = s:new_audio_track (2, 2, nil, 1, "Delay", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
local plugin = ARDOUR.LuaAPI.new_plugin (s, "Kelvane", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "Kelvane could not be instantiated")
assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "Kelvane could not be inserted")
plugin:activate ()
local insert = plugin:to_insert ()
print ("inserted:", plugin:display_name (), "parameters:", insert:plugin (0):parameter_count ())
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (3000000)
print ("ran for 3 s; engine running:", AudioEngine:running (), "plugin active:", plugin:active ())
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
s:save_state ("", false, false, false, false, false)
close_session ()
print ("KELVANE-ARDOUR-OK")

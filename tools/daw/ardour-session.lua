-- Run by ardour7-lua (Ardour's headless Lua session tool) on Ardour's Dummy backend.
-- KELVANE_FORMAT (VST3 or LV2) picks the plug-in; KELVANE_STEP picks what to do:
--   create:   a session with a stereo track playing the check impulse into Kelvane
--             (at its defaults), saved;
--   set-mix:  the session reopened, Mix set to 1 (fully wet), saved;
--   automate: the session reopened, Feedback automated to 0 over the whole check
--             and played from its automation, saved;
--   any other name: the session reopened, Mix and Feedback read back, and the
--             session exported as KELVANE_EXPORT_DIR/NAME.wav, without saving.
-- Each step is a process of its own: exporting and saving in one headless
-- process at times corrupts Ardour's heap, with or without Kelvane in the session.

local folder = assert (os.getenv ("KELVANE_SESSION_DIR"), "KELVANE_SESSION_DIR is not set")
local exports = assert (os.getenv ("KELVANE_EXPORT_DIR"), "KELVANE_EXPORT_DIR is not set")
local format = assert (os.getenv ("KELVANE_FORMAT"), "KELVANE_FORMAT is not set")
local step = assert (os.getenv ("KELVANE_STEP"), "KELVANE_STEP is not set")
local pluginType = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local rate = 48000
local wavAtSessionRate = "75969a1c-3133-4694-864b-a1fa50e43348" -- Ardour's "WAV @ session-rate" export preset

-- A parameter as Ardour shows it: an automatable control of the plug-in, found by
-- name. For the VST3 its value is the host's normalised value; for the LV2 it is
-- the control port's value; for Mix and for Feedback at 0 the two agree.
local function control (plugin, name)
	for id = 0, 64 do
		local c = plugin:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, id), false)
		if not c:isnil () and c:name () == name then return c end
	end
	error ("Ardour shows no control " .. name .. " of the " .. format .. " plug-in")
end

local function findKelvane (s)
	for route in s:get_routes ():iter () do
		for i = 0, 8 do
			local processor = route:nth_plugin (i)
			if processor:isnil () then break end
			if processor:display_name () == "Kelvane" then return processor end
		end
	end
	error ("the session holds no Kelvane")
end

local function export (s, name)
	local e = s:simple_export ()
	assert (e:set_preset (wavAtSessionRate), "no WAV export preset")
	e:set_folder (exports)
	e:set_name (name)
	e:set_range (0, 3 * rate)
	assert (e:check_outputs (), "the session has no output to export")
	assert (e:run_export (), "the export failed")
	print ("exported:", exports .. "/" .. name .. ".wav")
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if step == "create" then
	local s = assert (create_session (folder, "kelvane-check", rate), "no session")
	print ("engine running:", AudioEngine:running ())
	local listed = nil
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.name == "Kelvane" and p.type == pluginType then listed = p end
	end
	assert (listed, "Kelvane is not among the " .. format .. " plug-ins")
	print ("listed:", listed.name, "|", listed.creator, "|", listed.category, "| audio in", listed.n_inputs:n_audio (), "out", listed.n_outputs:n_audio ())

	local track = s:new_audio_track (2, 2, nil, 1, "Delay", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	track:input ():disconnect_all (nil) -- only the impulse
	local impulse = ARDOUR.LuaAPI.new_luaproc (s, "Kelvane Check Impulse")
	assert (not impulse:isnil (), "the check impulse script is not installed")
	assert (track:add_processor_by_index (impulse, 0, nil, true) == 0, "the impulse could not be inserted")
	local plugin = ARDOUR.LuaAPI.new_plugin (s, "Kelvane", pluginType, "")
	assert (not plugin:isnil (), "Kelvane could not be instantiated")
	assert (track:add_processor_by_index (plugin, 1, nil, true) == 0, "Kelvane could not be inserted")
	print ("inserted:", plugin:display_name ())
	s:save_state ("", false, false, false, false, false)
else
	local s = assert (load_session (folder, "kelvane-check"), "the saved session does not open")
	local plugin = findKelvane (s)
	if step == "set-mix" then
		control (plugin, "Mix"):set_value (1.0, PBD.GroupControlDisposition.NoGroup)
		ARDOUR.LuaAPI.usleep (500000) -- a few engine cycles carry the change to the plug-in
		print ("mix set: 1")
		s:save_state ("", false, false, false, false, false)
	elseif step == "automate" then
		local feedback = control (plugin, "Feedback")
		local list = feedback:alist ()
		list:clear_list ()
		list:add (Temporal.timepos_t (0), 0.0, false, true)
		list:add (Temporal.timepos_t (3 * rate), 0.0, false, true)
		feedback:set_automation_state (ARDOUR.AutoState.Play)
		print ("feedback automated: 0, " .. list:size () .. " points")
		s:save_state ("", false, false, false, false, false)
	else
		print ("mix read back:", control (plugin, "Mix"):get_value ())
		print ("feedback read back:", control (plugin, "Feedback"):get_value ())
		export (s, step)
	end
end

close_session ()
print ("KELVANE-ARDOUR-OK")

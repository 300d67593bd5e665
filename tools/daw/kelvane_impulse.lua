ardour {
	["type"]    = "dsp",
	name        = "Kelvane Check Impulse",
	category    = "Utility",
	license     = "MIT",
	author      = "Quendra Audio",
	description = [[Silence, and one impulse of 0.5 on every channel at the first sample the transport rolls: the known signal of Kelvane's DAW check.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local fired = false

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		ARDOUR.DSP.memset (outs[c], 0, n_samples)
	end
	if not fired and Session:transport_rolling () then
		fired = true
		for c = 1, #outs do
			outs[c]:array ()[1] = 0.5
		end
	end
end

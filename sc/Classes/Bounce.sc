// Bounce: 1 to 10 chained bouncing-ball voices (tovi.bounce~ in Max), one output per voice.
//
// The unit's inputs are the lower and upper outer bounds, one frequency per voice and one
// symmetry per voice. An audio-rate input is a signal; a control-rate or constant input is a
// float, stored when the synth is built and whenever it changes. The voice count and the mode
// are fixed when the SynthDef is built: the mode travels as the unit's special index. mul and
// add scale and offset the outputs, as for any UGen. At control rate the unit runs at the
// control rate, one frame per control block, and an audio-rate input there is read at the
// first sample of each block, as control-rate UGens read them.
//
// The class methods dc, fm, fmoff, shape, fmax, exactContacts, bang and float send the unit's
// commands
// (/u_cmd) to a running synth; their *Msg forms return the message, for bundles and scores.
// sclang sends a Float as 32 bits, so Floats go out as text with 17 digits, which the unit reads
// back to the same 64-bit value.
Bounce : MultiOutUGen {
	classvar <maxVoices = 10;

	*ar { |numVoices = 1, freqs = 100, symms = 0.5, lo = -1, hi = 1, mode = 0, mul = 1.0,
		add = 0.0|
		^this.make('audio', numVoices, freqs, symms, lo, hi, mode).madd(mul, add)
	}

	*kr { |numVoices = 1, freqs = 100, symms = 0.5, lo = -1, hi = 1, mode = 0, mul = 1.0,
		add = 0.0|
		^this.make('control', numVoices, freqs, symms, lo, hi, mode).madd(mul, add)
	}

	*make { |rate, numVoices, freqs, symms, lo, hi, mode|
		var n = this.checkVoiceCount(numVoices);
		if(mode.isNumber.not) {
			MethodError(("Bounce: mode must be a number (0 shaper, 1 PTR), fixed when the "
				++ "SynthDef is built; not %").format(mode), this).throw
		};
		freqs = this.perVoice(freqs, n, "freqs");
		symms = this.perVoice(symms, n, "symms");
		// Below 0 is 0 and above 1 is 1, as the creation argument is in Max.
		^this.multiNewList([rate, mode.asInteger.clip(0, 1), lo, hi] ++ freqs ++ symms)
	}

	init { |theMode ... theInputs|
		specialIndex = theMode;
		inputs = theInputs;
		^this.initOutputs((inputs.size - 2) div: 2, rate)
	}

	*checkVoiceCount { |numVoices|
		if(numVoices.isKindOf(Integer).not) {
			MethodError("Bounce: numVoices must be an Integer, not %".format(numVoices), this)
			.throw
		};
		if(numVoices < 1 or: { numVoices > maxVoices }) {
			MethodError("Bounce: numVoices must be from 1 to %, not %"
				.format(maxVoices, numVoices), this).throw
		};
		^numVoices
	}

	// One value for every voice, or one value for all.
	*perVoice { |values, n, name|
		values = values.asArray;
		if(values.size == 1) { ^values.wrapExtend(n) };
		if(values.size != n) {
			MethodError("Bounce: % has % values for % voices".format(name, values.size, n),
				this).throw
		};
		^values
	}

	// ---- Unit commands --------------------------------------------------------------------
	// synth: the Synth that holds the unit; which: which Bounce of its SynthDef, from 0. The
	// SynthDef must be in SynthDescLib.global (SynthDef.add puts it there).

	*unitIndex { |synth, which = 0|
		var desc = SynthDescLib.global.at(synth.defName.asSymbol), units;
		if(desc.isNil or: { desc.def.isNil }) {
			MethodError(("Bounce: the SynthDef '%' is not in SynthDescLib.global; add it "
				++ "with SynthDef.add").format(synth.defName), this).throw
		};
		units = desc.def.children.select { |u| u.isKindOf(Bounce) };
		if(which.isKindOf(Integer).not or: { which < 0 or: { which >= units.size } }) {
			MethodError("Bounce: the SynthDef '%' has % Bounce units; there is none at %"
				.format(synth.defName, units.size, which), this).throw
		};
		^units[which].synthIndex
	}

	// A number as the unit reads it at full width.
	*exact { |value|
		^if(value.isKindOf(Float)) { value.asStringPrec(17) } { value }
	}

	*cmdMsg { |synth, which, command ... args|
		^["/u_cmd", synth.nodeID, this.unitIndex(synth, which), command] ++ args
	}

	*send { |synth, msg| synth.server.sendMsg(*msg) }

	// A float on input `input` (from 0: lower bound, upper bound, the frequencies, the
	// symmetries), as a float message on that inlet in Max. A control-rate input there
	// overrides it when its value next changes.
	*floatMsg { |synth, input, value, which = 0|
		^this.cmdMsg(synth, which, "float", input, this.exact(value))
	}
	*float { |synth, input, value, which = 0|
		this.send(synth, this.floatMsg(synth, input, value, which))
	}

	// DC blocker flags for the first voices: nonzero on, 0 off.
	*dcMsg { |synth, flags, which = 0|
		^this.cmdMsg(synth, which, "dc", *flags.asArray.collect(this.exact(_)))
	}
	*dc { |synth, flags, which = 0| this.send(synth, this.dcMsg(synth, flags, which)) }

	// The ball of voice `in` modulates the frequency of voice `out` (voices from 1) by
	// `depth` (at most 40; negative allowed).
	*fmMsg { |synth, in, out, depth, which = 0|
		^this.cmdMsg(synth, which, "fm", this.exact(in), this.exact(out), this.exact(depth))
	}
	*fm { |synth, in, out, depth, which = 0|
		this.send(synth, this.fmMsg(synth, in, out, depth, which))
	}

	// Clears the whole modulation matrix.
	*fmoffMsg { |synth, which = 0| ^this.cmdMsg(synth, which, "fmoff") }
	*fmoff { |synth, which = 0| this.send(synth, this.fmoffMsg(synth, which)) }

	// The waveshaping amount of a voice (from 1): magnitude 0.05 to 1, positive rounds the
	// corners, negative sharpens them, below 0.1 leaves the triangle; mode 0 only.
	*shapeMsg { |synth, voice, amount, which = 0|
		^this.cmdMsg(synth, which, "shape", this.exact(voice), this.exact(amount))
	}
	*shape { |synth, voice, amount, which = 0|
		this.send(synth, this.shapeMsg(synth, voice, amount, which))
	}

	// The bounce-frequency ceiling: no ball bounces faster than hz Hz, whatever its range
	// (0.001 to 15000; default 15000; other values are ignored).
	*fmaxMsg { |synth, hz, which = 0| ^this.cmdMsg(synth, which, "fmax", this.exact(hz)) }
	*fmax { |synth, hz, which = 0| this.send(synth, this.fmaxMsg(synth, hz, which)) }

	// Exact contacts between neighbouring balls in mode 1: nonzero on, 0 off (the command
	// "exact"; the class's own *exact writes numbers as text).
	*exactContactsMsg { |synth, on = 1, which = 0|
		^this.cmdMsg(synth, which, "exact", this.exact(on))
	}
	*exactContacts { |synth, on = 1, which = 0|
		this.send(synth, this.exactContactsMsg(synth, on, which))
	}

	// Posts the stored ceiling and "bang does nowt" on the server's console.
	*bangMsg { |synth, which = 0| ^this.cmdMsg(synth, which, "bang") }
	*bang { |synth, which = 0| this.send(synth, this.bangMsg(synth, which)) }
}

{
	"patcher" : {
		"fileversion" : 1,
		"appversion" : {
			"major" : 7,
			"minor" : 3,
			"revision" : 6,
			"architecture" : "x64",
			"modernui" : 1
		},
		"classnamespace" : "box",
		"rect" : [ 100.0, 100.0, 920.0, 640.0 ],
		"bglocked" : 0,
		"openinpresentation" : 0,
		"default_fontsize" : 12.0,
		"default_fontface" : 0,
		"default_fontname" : "Arial",
		"gridonopen" : 1,
		"gridsize" : [ 15.0, 15.0 ],
		"gridsnaponopen" : 1,
		"statusbarvisible" : 2,
		"toolbarvisible" : 1,
		"description" : "Chained bouncing-ball oscillators",
		"digest" : "",
		"tags" : "",
		"style" : "",
		"showrootpatcherontab" : 0,
		"boxes" : [
			{
				"box" : {
					"id" : "obj-1",
					"maxclass" : "comment",
					"numinlets" : 1,
					"numoutlets" : 0,
					"patching_rect" : [ 20.0, 10.0, 600.0, 29.3 ],
					"text" : "tovi.bounce~",
					"fontsize" : 20.0,
					"fontface" : 1
				}
			},
			{
				"box" : {
					"id" : "obj-2",
					"maxclass" : "comment",
					"numinlets" : 1,
					"numoutlets" : 0,
					"patching_rect" : [ 20.0, 42.0, 860.0, 20.0 ],
					"text" : "Chained bouncing-ball oscillators"
				}
			},
			{
				"box" : {
					"id" : "obj-3",
					"maxclass" : "newobj",
					"numinlets" : 0,
					"numoutlets" : 0,
					"patching_rect" : [ 20.0, 80.0, 58.199999999999996, 22.0 ],
					"patcher" : {
						"fileversion" : 1,
						"appversion" : {
							"major" : 7,
							"minor" : 3,
							"revision" : 6,
							"architecture" : "x64",
							"modernui" : 1
						},
						"classnamespace" : "box",
						"rect" : [ 100.0, 100.0, 920.0, 720.0 ],
						"bglocked" : 0,
						"openinpresentation" : 0,
						"default_fontsize" : 12.0,
						"default_fontface" : 0,
						"default_fontname" : "Arial",
						"gridonopen" : 1,
						"gridsize" : [ 15.0, 15.0 ],
						"gridsnaponopen" : 1,
						"statusbarvisible" : 2,
						"toolbarvisible" : 1,
						"showontab" : 1,
						"boxes" : [
							{
								"box" : {
									"id" : "obj-1",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 10.0, 600.0, 29.3 ],
									"text" : "tovi.bounce~",
									"fontsize" : 20.0,
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-2",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 42.0, 860.0, 34.0 ],
									"text" : "Chained bouncing-ball oscillators: each ball travels between its neighbours as a triangle of variable symmetry, and a ball that turns at a neighbour sends that neighbour the other way.",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-3",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 80.0, 860.0, 34.0 ],
									"text" : "Arguments: voices (1 to 10), lower bound, upper bound, mode (0 shaped corners, 1 polynomial corners). This one has 2 voices: inlets 0 and 1 are the bounds, 2 and 3 the frequencies, 4 and 5 the symmetries.",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-4",
									"maxclass" : "newobj",
									"numinlets" : 6,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "signal" ],
									"patching_rect" : [ 20.0, 386.0, 240.0, 22.0 ],
									"text" : "tovi.bounce~ 2 -1 1 0"
								}
							},
							{
								"box" : {
									"id" : "obj-5",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 124.0, 330.0, 20.0 ],
									"text" : "the outer range: its width changes the pitch",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-6",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "float", "float" ],
									"patching_rect" : [ 20.0, 236.0, 78.0, 22.0 ],
									"text" : "unpack f f"
								}
							},
							{
								"box" : {
									"id" : "obj-7",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 148.0, 80.0, 22.0 ],
									"text" : "-1. 1."
								}
							},
							{
								"box" : {
									"id" : "obj-8",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 110.0, 148.0, 240.0, 34.0 ],
									"text" : "width 2: a voice plays its frequency",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-9",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 176.0, 80.0, 22.0 ],
									"text" : "0. 1."
								}
							},
							{
								"box" : {
									"id" : "obj-10",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 110.0, 176.0, 240.0, 20.0 ],
									"text" : "width 1: an octave up"
								}
							},
							{
								"box" : {
									"id" : "obj-11",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 204.0, 80.0, 22.0 ],
									"text" : "-0.25 0.25"
								}
							},
							{
								"box" : {
									"id" : "obj-12",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 110.0, 204.0, 240.0, 20.0 ],
									"text" : "width 0.5: two octaves up"
								}
							},
							{
								"box" : {
									"id" : "obj-13",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 110.0, 236.0, 100.0, 22.0 ],
									"text" : "loadmess -1. 1."
								}
							},
							{
								"box" : {
									"id" : "obj-14",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 274.0, 75.0, 20.0 ],
									"text" : "lower"
								}
							},
							{
								"box" : {
									"id" : "obj-15",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 20.0, 324.0, 60.0, 22.0 ],
									"minimum" : -1.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-16",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 100.0, 274.0, 75.0, 20.0 ],
									"text" : "upper"
								}
							},
							{
								"box" : {
									"id" : "obj-17",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 100.0, 324.0, 60.0, 22.0 ],
									"minimum" : -1.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-18",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 180.0, 274.0, 75.0, 20.0 ],
									"text" : "freq 1"
								}
							},
							{
								"box" : {
									"id" : "obj-19",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 180.0, 296.0, 75.0, 22.0 ],
									"text" : "loadmess 220."
								}
							},
							{
								"box" : {
									"id" : "obj-20",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 180.0, 324.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-21",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 260.0, 274.0, 75.0, 20.0 ],
									"text" : "freq 2"
								}
							},
							{
								"box" : {
									"id" : "obj-22",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 260.0, 296.0, 75.0, 22.0 ],
									"text" : "loadmess 330."
								}
							},
							{
								"box" : {
									"id" : "obj-23",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 260.0, 324.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-24",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 340.0, 274.0, 75.0, 20.0 ],
									"text" : "symm 1"
								}
							},
							{
								"box" : {
									"id" : "obj-25",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 340.0, 296.0, 75.0, 22.0 ],
									"text" : "loadmess 0.5"
								}
							},
							{
								"box" : {
									"id" : "obj-26",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 340.0, 324.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-27",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 420.0, 274.0, 75.0, 20.0 ],
									"text" : "symm 2"
								}
							},
							{
								"box" : {
									"id" : "obj-28",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 420.0, 296.0, 75.0, 22.0 ],
									"text" : "loadmess 0.3"
								}
							},
							{
								"box" : {
									"id" : "obj-29",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 420.0, 324.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-30",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 520.0, 124.0, 380.0, 62.0 ],
									"text" : "A voice's frequency f makes its ball bounce at 2 f / width Hz, width being the range it travels: f Hz on a range of width 2 (the default -1 .. 1). On 0 .. 1, 440 bounces at 880 Hz; on -10 .. 10, 5000 bounces at 500 Hz.",
									"linecount" : 4
								}
							},
							{
								"box" : {
									"id" : "obj-31",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 520.0, 196.0, 380.0, 104.0 ],
									"text" : "Chained voices push each other, so they lock to a shared rhythm rather than sounding as a chord. Measured: at 110, 165, 220 and 330 Hz on -1 .. 1 the four balls repeat together every 214 samples at 44.1 kHz (206 Hz), and each voice's strongest lines lie near 210, 412, 614 and 823 Hz, none at the frequency it was given. Alone, each voice plays its own frequency.",
									"linecount" : 7
								}
							},
							{
								"box" : {
									"id" : "obj-32",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 424.0, 200.0, 110.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-33",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 230.0, 424.0, 200.0, 110.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-34",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 460.0, 424.0, 230.0, 20.0 ],
									"text" : "volume, 0 to 1 (starts at 0)",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-35",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 460.0, 448.0, 75.0, 22.0 ],
									"text" : "loadmess 0."
								}
							},
							{
								"box" : {
									"id" : "obj-36",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 460.0, 476.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-37",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 460.0, 504.0, 47.0, 22.0 ],
									"text" : "$1 50"
								}
							},
							{
								"box" : {
									"id" : "obj-38",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "bang" ],
									"patching_rect" : [ 460.0, 532.0, 45.0, 22.0 ],
									"text" : "line~"
								}
							},
							{
								"box" : {
									"id" : "obj-39",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 550.0, 532.0, 51.599999999999994, 22.0 ],
									"text" : "*~ 0.1"
								}
							},
							{
								"box" : {
									"id" : "obj-40",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 620.0, 532.0, 51.599999999999994, 22.0 ],
									"text" : "*~ 0.1"
								}
							},
							{
								"box" : {
									"id" : "obj-41",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 550.0, 564.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-42",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 620.0, 564.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-43",
									"maxclass" : "ezdac~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 570.0, 599.0, 45.0, 45.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-44",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 620.0, 609.0, 200.0, 34.0 ],
									"text" : "click the loudspeaker to start the audio",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-45",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 549.0, 70.0, 20.0 ],
									"text" : "see also",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-46",
									"maxclass" : "umenu",
									"numinlets" : 1,
									"numoutlets" : 3,
									"patching_rect" : [ 90.0, 549.0, 110.0, 22.0 ],
									"outlettype" : [ "int", "", "" ],
									"items" : [ "tri~", ",", "triangle~", ",", "phasor~", ",", "saw~", ",", "rect~" ],
									"parameter_enable" : 0
								}
							},
							{
								"box" : {
									"id" : "obj-47",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 90.0, 579.0, 91.19999999999999, 22.0 ],
									"text" : "prepend help"
								}
							},
							{
								"box" : {
									"id" : "obj-48",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 90.0, 607.0, 64.8, 22.0 ],
									"text" : "pcontrol"
								}
							}
						],
						"lines" : [
							{
								"patchline" : {
									"source" : [ "obj-7", 0 ],
									"destination" : [ "obj-6", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-9", 0 ],
									"destination" : [ "obj-6", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-11", 0 ],
									"destination" : [ "obj-6", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-13", 0 ],
									"destination" : [ "obj-6", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-6", 0 ],
									"destination" : [ "obj-15", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-15", 0 ],
									"destination" : [ "obj-4", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-6", 1 ],
									"destination" : [ "obj-17", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-17", 0 ],
									"destination" : [ "obj-4", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-19", 0 ],
									"destination" : [ "obj-20", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-20", 0 ],
									"destination" : [ "obj-4", 2 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-22", 0 ],
									"destination" : [ "obj-23", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-23", 0 ],
									"destination" : [ "obj-4", 3 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-25", 0 ],
									"destination" : [ "obj-26", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-26", 0 ],
									"destination" : [ "obj-4", 4 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-28", 0 ],
									"destination" : [ "obj-29", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-29", 0 ],
									"destination" : [ "obj-4", 5 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-4", 0 ],
									"destination" : [ "obj-32", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-4", 1 ],
									"destination" : [ "obj-33", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-35", 0 ],
									"destination" : [ "obj-36", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-36", 0 ],
									"destination" : [ "obj-37", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-37", 0 ],
									"destination" : [ "obj-38", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-4", 0 ],
									"destination" : [ "obj-39", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-4", 1 ],
									"destination" : [ "obj-40", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-39", 0 ],
									"destination" : [ "obj-41", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-40", 0 ],
									"destination" : [ "obj-42", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-38", 0 ],
									"destination" : [ "obj-41", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-38", 0 ],
									"destination" : [ "obj-42", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-41", 0 ],
									"destination" : [ "obj-43", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-42", 0 ],
									"destination" : [ "obj-43", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-46", 1 ],
									"destination" : [ "obj-47", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-47", 0 ],
									"destination" : [ "obj-48", 0 ]
								}
							}
						]
					},
					"saved_object_attributes" : {
						"description" : "",
						"digest" : "",
						"globalpatchername" : "",
						"tags" : ""
					},
					"text" : "p basic",
					"varname" : "basic_tab"
				}
			},
			{
				"box" : {
					"id" : "obj-4",
					"maxclass" : "newobj",
					"numinlets" : 0,
					"numoutlets" : 0,
					"patching_rect" : [ 130.0, 80.0, 71.4, 22.0 ],
					"patcher" : {
						"fileversion" : 1,
						"appversion" : {
							"major" : 7,
							"minor" : 3,
							"revision" : 6,
							"architecture" : "x64",
							"modernui" : 1
						},
						"classnamespace" : "box",
						"rect" : [ 100.0, 100.0, 920.0, 640.0 ],
						"bglocked" : 0,
						"openinpresentation" : 0,
						"default_fontsize" : 12.0,
						"default_fontface" : 0,
						"default_fontname" : "Arial",
						"gridonopen" : 1,
						"gridsize" : [ 15.0, 15.0 ],
						"gridsnaponopen" : 1,
						"statusbarvisible" : 2,
						"toolbarvisible" : 1,
						"showontab" : 1,
						"boxes" : [
							{
								"box" : {
									"id" : "obj-1",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 10.0, 600.0, 29.3 ],
									"text" : "signals and modulation",
									"fontsize" : 20.0,
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-2",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 42.0, 860.0, 48.0 ],
									"text" : "Every inlet takes a signal or a float. A float on an inlet is used while no signal is connected there. A frequency float sent to an inlet that carries a signal is replaced by the signal at the next sample, and a voice whose frequency signal is disconnected goes on at the signal's last value.",
									"linecount" : 3
								}
							},
							{
								"box" : {
									"id" : "obj-3",
									"maxclass" : "newobj",
									"numinlets" : 6,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "signal" ],
									"patching_rect" : [ 20.0, 322.0, 240.0, 22.0 ],
									"text" : "tovi.bounce~ 2 -1 1 0"
								}
							},
							{
								"box" : {
									"id" : "obj-4",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 102.0, 160.0, 20.0 ],
									"text" : "upper bound, 0.5 .. 1"
								}
							},
							{
								"box" : {
									"id" : "obj-5",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 20.0, 126.0, 84.6, 22.0 ],
									"text" : "cycle~ 0.05"
								}
							},
							{
								"box" : {
									"id" : "obj-6",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 20.0, 154.0, 58.199999999999996, 22.0 ],
									"text" : "*~ 0.25"
								}
							},
							{
								"box" : {
									"id" : "obj-7",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 20.0, 182.0, 58.199999999999996, 22.0 ],
									"text" : "+~ 0.75"
								}
							},
							{
								"box" : {
									"id" : "obj-8",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 252.0, 80.0, 22.0 ],
									"text" : "loadmess -1."
								}
							},
							{
								"box" : {
									"id" : "obj-9",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 180.0, 102.0, 170.0, 20.0 ],
									"text" : "freq 1: 220 Hz, ±20 Hz"
								}
							},
							{
								"box" : {
									"id" : "obj-10",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 180.0, 126.0, 84.6, 22.0 ],
									"text" : "cycle~ 0.25"
								}
							},
							{
								"box" : {
									"id" : "obj-11",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 180.0, 154.0, 51.599999999999994, 22.0 ],
									"text" : "*~ 20."
								}
							},
							{
								"box" : {
									"id" : "obj-12",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 180.0, 182.0, 58.199999999999996, 22.0 ],
									"text" : "+~ 220."
								}
							},
							{
								"box" : {
									"id" : "obj-13",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 360.0, 102.0, 75.0, 20.0 ],
									"text" : "freq 2"
								}
							},
							{
								"box" : {
									"id" : "obj-14",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 360.0, 124.0, 75.0, 22.0 ],
									"text" : "loadmess 330."
								}
							},
							{
								"box" : {
									"id" : "obj-15",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 360.0, 152.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-16",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 440.0, 102.0, 75.0, 20.0 ],
									"text" : "symm 1"
								}
							},
							{
								"box" : {
									"id" : "obj-17",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 440.0, 124.0, 75.0, 22.0 ],
									"text" : "loadmess 0.5"
								}
							},
							{
								"box" : {
									"id" : "obj-18",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 440.0, 152.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-19",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 520.0, 102.0, 170.0, 20.0 ],
									"text" : "symm 2, 0.1 .. 0.9"
								}
							},
							{
								"box" : {
									"id" : "obj-20",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 520.0, 126.0, 78.0, 22.0 ],
									"text" : "cycle~ 0.1"
								}
							},
							{
								"box" : {
									"id" : "obj-21",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 520.0, 154.0, 51.599999999999994, 22.0 ],
									"text" : "*~ 0.4"
								}
							},
							{
								"box" : {
									"id" : "obj-22",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 520.0, 182.0, 51.599999999999994, 22.0 ],
									"text" : "+~ 0.5"
								}
							},
							{
								"box" : {
									"id" : "obj-23",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 700.0, 102.0, 200.0, 20.0 ],
									"text" : "cross-modulation",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-24",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 700.0, 126.0, 80.0, 22.0 ],
									"text" : "fm 1 2 0.5"
								}
							},
							{
								"box" : {
									"id" : "obj-25",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 785.0, 126.0, 130.0, 34.0 ],
									"text" : "ball 1 bends freq 2",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-26",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 700.0, 154.0, 80.0, 22.0 ],
									"text" : "fm 2 1 -2"
								}
							},
							{
								"box" : {
									"id" : "obj-27",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 785.0, 154.0, 130.0, 34.0 ],
									"text" : "ball 2 bends freq 1",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-28",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 700.0, 182.0, 80.0, 22.0 ],
									"text" : "fmoff"
								}
							},
							{
								"box" : {
									"id" : "obj-29",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 785.0, 182.0, 130.0, 20.0 ],
									"text" : "all modulation off"
								}
							},
							{
								"box" : {
									"id" : "obj-30",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 700.0, 212.0, 200.0, 48.0 ],
									"text" : "Depth at most 40, negative allowed; voices count from 1.",
									"linecount" : 3
								}
							},
							{
								"box" : {
									"id" : "obj-31",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 362.0, 200.0, 110.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-32",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 230.0, 362.0, 200.0, 110.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-33",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 460.0, 352.0, 230.0, 20.0 ],
									"text" : "volume, 0 to 1 (starts at 0)",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-34",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 460.0, 376.0, 75.0, 22.0 ],
									"text" : "loadmess 0."
								}
							},
							{
								"box" : {
									"id" : "obj-35",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 460.0, 404.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-36",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 460.0, 432.0, 47.0, 22.0 ],
									"text" : "$1 50"
								}
							},
							{
								"box" : {
									"id" : "obj-37",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "bang" ],
									"patching_rect" : [ 460.0, 460.0, 45.0, 22.0 ],
									"text" : "line~"
								}
							},
							{
								"box" : {
									"id" : "obj-38",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 550.0, 460.0, 51.599999999999994, 22.0 ],
									"text" : "*~ 0.1"
								}
							},
							{
								"box" : {
									"id" : "obj-39",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 620.0, 460.0, 51.599999999999994, 22.0 ],
									"text" : "*~ 0.1"
								}
							},
							{
								"box" : {
									"id" : "obj-40",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 550.0, 492.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-41",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 620.0, 492.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-42",
									"maxclass" : "ezdac~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 570.0, 527.0, 45.0, 45.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-43",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 620.0, 537.0, 200.0, 34.0 ],
									"text" : "click the loudspeaker to start the audio",
									"linecount" : 2
								}
							}
						],
						"lines" : [
							{
								"patchline" : {
									"source" : [ "obj-5", 0 ],
									"destination" : [ "obj-6", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-6", 0 ],
									"destination" : [ "obj-7", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-7", 0 ],
									"destination" : [ "obj-3", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-8", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-10", 0 ],
									"destination" : [ "obj-11", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-11", 0 ],
									"destination" : [ "obj-12", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-12", 0 ],
									"destination" : [ "obj-3", 2 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-14", 0 ],
									"destination" : [ "obj-15", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-15", 0 ],
									"destination" : [ "obj-3", 3 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-17", 0 ],
									"destination" : [ "obj-18", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-18", 0 ],
									"destination" : [ "obj-3", 4 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-20", 0 ],
									"destination" : [ "obj-21", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-21", 0 ],
									"destination" : [ "obj-22", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-22", 0 ],
									"destination" : [ "obj-3", 5 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-24", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-26", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-28", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 0 ],
									"destination" : [ "obj-31", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 1 ],
									"destination" : [ "obj-32", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-34", 0 ],
									"destination" : [ "obj-35", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-35", 0 ],
									"destination" : [ "obj-36", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-36", 0 ],
									"destination" : [ "obj-37", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 0 ],
									"destination" : [ "obj-38", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 1 ],
									"destination" : [ "obj-39", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-38", 0 ],
									"destination" : [ "obj-40", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-39", 0 ],
									"destination" : [ "obj-41", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-37", 0 ],
									"destination" : [ "obj-40", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-37", 0 ],
									"destination" : [ "obj-41", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-40", 0 ],
									"destination" : [ "obj-42", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-41", 0 ],
									"destination" : [ "obj-42", 1 ]
								}
							}
						]
					},
					"saved_object_attributes" : {
						"description" : "",
						"digest" : "",
						"globalpatchername" : "",
						"tags" : ""
					},
					"text" : "p signals",
					"varname" : "signals_tab"
				}
			},
			{
				"box" : {
					"id" : "obj-5",
					"maxclass" : "newobj",
					"numinlets" : 0,
					"numoutlets" : 0,
					"patching_rect" : [ 240.0, 80.0, 64.8, 22.0 ],
					"patcher" : {
						"fileversion" : 1,
						"appversion" : {
							"major" : 7,
							"minor" : 3,
							"revision" : 6,
							"architecture" : "x64",
							"modernui" : 1
						},
						"classnamespace" : "box",
						"rect" : [ 100.0, 100.0, 920.0, 640.0 ],
						"bglocked" : 0,
						"openinpresentation" : 0,
						"default_fontsize" : 12.0,
						"default_fontface" : 0,
						"default_fontname" : "Arial",
						"gridonopen" : 1,
						"gridsize" : [ 15.0, 15.0 ],
						"gridsnaponopen" : 1,
						"statusbarvisible" : 2,
						"toolbarvisible" : 1,
						"showontab" : 1,
						"boxes" : [
							{
								"box" : {
									"id" : "obj-1",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 10.0, 600.0, 29.3 ],
									"text" : "mode 1",
									"fontsize" : 20.0,
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-2",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 42.0, 860.0, 20.0 ],
									"text" : "tovi.bounce~ 2 -1 1 1: the same two voices in mode 1 beside mode 0, with the same inputs."
								}
							},
							{
								"box" : {
									"id" : "obj-3",
									"maxclass" : "newobj",
									"numinlets" : 6,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "signal" ],
									"patching_rect" : [ 20.0, 274.0, 240.0, 22.0 ],
									"text" : "tovi.bounce~ 2 -1 1 0"
								}
							},
							{
								"box" : {
									"id" : "obj-4",
									"maxclass" : "newobj",
									"numinlets" : 6,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "signal" ],
									"patching_rect" : [ 20.0, 314.0, 240.0, 22.0 ],
									"text" : "tovi.bounce~ 2 -1 1 1"
								}
							},
							{
								"box" : {
									"id" : "obj-5",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 180.0, 74.0, 75.0, 20.0 ],
									"text" : "freq 1"
								}
							},
							{
								"box" : {
									"id" : "obj-6",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 180.0, 96.0, 75.0, 22.0 ],
									"text" : "loadmess 880."
								}
							},
							{
								"box" : {
									"id" : "obj-7",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 180.0, 124.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-8",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 260.0, 74.0, 75.0, 20.0 ],
									"text" : "freq 2"
								}
							},
							{
								"box" : {
									"id" : "obj-9",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 260.0, 96.0, 75.0, 22.0 ],
									"text" : "loadmess 1320."
								}
							},
							{
								"box" : {
									"id" : "obj-10",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 260.0, 124.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-11",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 340.0, 74.0, 75.0, 20.0 ],
									"text" : "symm 1"
								}
							},
							{
								"box" : {
									"id" : "obj-12",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 340.0, 96.0, 75.0, 22.0 ],
									"text" : "loadmess 0.5"
								}
							},
							{
								"box" : {
									"id" : "obj-13",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 340.0, 124.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-14",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 420.0, 74.0, 75.0, 20.0 ],
									"text" : "symm 2"
								}
							},
							{
								"box" : {
									"id" : "obj-15",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 420.0, 96.0, 75.0, 22.0 ],
									"text" : "loadmess 0.5"
								}
							},
							{
								"box" : {
									"id" : "obj-16",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 420.0, 124.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-17",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 74.0, 150.0, 20.0 ],
									"text" : "frequencies",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-18",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "float", "float" ],
									"patching_rect" : [ 20.0, 210.0, 78.0, 22.0 ],
									"text" : "unpack f f"
								}
							},
							{
								"box" : {
									"id" : "obj-19",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 98.0, 90.0, 22.0 ],
									"text" : "110. 165."
								}
							},
							{
								"box" : {
									"id" : "obj-20",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 126.0, 90.0, 22.0 ],
									"text" : "880. 1320."
								}
							},
							{
								"box" : {
									"id" : "obj-21",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 154.0, 90.0, 22.0 ],
									"text" : "3520. 5280."
								}
							},
							{
								"box" : {
									"id" : "obj-22",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 500.0, 74.0, 400.0, 90.0 ],
									"text" : "Mode is the fourth argument, fixed for the object's life. Mode 0 shapes the corners with sine / hyperbolic-sine tables (the shape message); mode 1 puts out the raw triangle with a polynomial transition region on each corner sample, which lowers aliasing; shape has no effect there. Listen at the high frequencies: mode 0 aliases more.",
									"linecount" : 6
								}
							},
							{
								"box" : {
									"id" : "obj-23",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 500.0, 184.0, 120.0, 20.0 ],
									"text" : "hear",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-24",
									"maxclass" : "newobj",
									"numinlets" : 3,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 560.0, 274.0, 97.8, 22.0 ],
									"text" : "selector~ 2 1"
								}
							},
							{
								"box" : {
									"id" : "obj-25",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 500.0, 208.0, 30.0, 22.0 ],
									"text" : "1"
								}
							},
							{
								"box" : {
									"id" : "obj-26",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 535.0, 208.0, 200.0, 20.0 ],
									"text" : "mode 0, shaped corners"
								}
							},
							{
								"box" : {
									"id" : "obj-27",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 500.0, 236.0, 30.0, 22.0 ],
									"text" : "2"
								}
							},
							{
								"box" : {
									"id" : "obj-28",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 535.0, 236.0, 200.0, 20.0 ],
									"text" : "mode 1, polynomial corners"
								}
							},
							{
								"box" : {
									"id" : "obj-29",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 354.0, 200.0, 20.0 ],
									"text" : "mode 0"
								}
							},
							{
								"box" : {
									"id" : "obj-30",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 240.0, 354.0, 200.0, 20.0 ],
									"text" : "mode 1"
								}
							},
							{
								"box" : {
									"id" : "obj-31",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 376.0, 200.0, 110.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-32",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 240.0, 376.0, 200.0, 110.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-33",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 500.0, 344.0, 230.0, 20.0 ],
									"text" : "volume, 0 to 1 (starts at 0)",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-34",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 500.0, 368.0, 75.0, 22.0 ],
									"text" : "loadmess 0."
								}
							},
							{
								"box" : {
									"id" : "obj-35",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 500.0, 396.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-36",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 500.0, 424.0, 47.0, 22.0 ],
									"text" : "$1 50"
								}
							},
							{
								"box" : {
									"id" : "obj-37",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "bang" ],
									"patching_rect" : [ 500.0, 452.0, 45.0, 22.0 ],
									"text" : "line~"
								}
							},
							{
								"box" : {
									"id" : "obj-38",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 590.0, 452.0, 58.199999999999996, 22.0 ],
									"text" : "*~ 0.05"
								}
							},
							{
								"box" : {
									"id" : "obj-39",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 660.0, 452.0, 58.199999999999996, 22.0 ],
									"text" : "*~ 0.05"
								}
							},
							{
								"box" : {
									"id" : "obj-40",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 590.0, 484.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-41",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 660.0, 484.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-42",
									"maxclass" : "ezdac~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 610.0, 519.0, 45.0, 45.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-43",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 660.0, 529.0, 200.0, 34.0 ],
									"text" : "click the loudspeaker to start the audio",
									"linecount" : 2
								}
							}
						],
						"lines" : [
							{
								"patchline" : {
									"source" : [ "obj-6", 0 ],
									"destination" : [ "obj-7", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-7", 0 ],
									"destination" : [ "obj-3", 2 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-7", 0 ],
									"destination" : [ "obj-4", 2 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-9", 0 ],
									"destination" : [ "obj-10", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-10", 0 ],
									"destination" : [ "obj-3", 3 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-10", 0 ],
									"destination" : [ "obj-4", 3 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-12", 0 ],
									"destination" : [ "obj-13", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-13", 0 ],
									"destination" : [ "obj-3", 4 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-13", 0 ],
									"destination" : [ "obj-4", 4 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-15", 0 ],
									"destination" : [ "obj-16", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-16", 0 ],
									"destination" : [ "obj-3", 5 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-16", 0 ],
									"destination" : [ "obj-4", 5 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-19", 0 ],
									"destination" : [ "obj-18", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-20", 0 ],
									"destination" : [ "obj-18", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-21", 0 ],
									"destination" : [ "obj-18", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-18", 0 ],
									"destination" : [ "obj-7", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-18", 1 ],
									"destination" : [ "obj-10", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-25", 0 ],
									"destination" : [ "obj-24", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-27", 0 ],
									"destination" : [ "obj-24", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 0 ],
									"destination" : [ "obj-24", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-4", 0 ],
									"destination" : [ "obj-24", 2 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 1 ],
									"destination" : [ "obj-24", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-4", 1 ],
									"destination" : [ "obj-24", 2 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 0 ],
									"destination" : [ "obj-31", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-4", 0 ],
									"destination" : [ "obj-32", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-34", 0 ],
									"destination" : [ "obj-35", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-35", 0 ],
									"destination" : [ "obj-36", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-36", 0 ],
									"destination" : [ "obj-37", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-24", 0 ],
									"destination" : [ "obj-38", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-24", 0 ],
									"destination" : [ "obj-39", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-38", 0 ],
									"destination" : [ "obj-40", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-39", 0 ],
									"destination" : [ "obj-41", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-37", 0 ],
									"destination" : [ "obj-40", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-37", 0 ],
									"destination" : [ "obj-41", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-40", 0 ],
									"destination" : [ "obj-42", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-41", 0 ],
									"destination" : [ "obj-42", 1 ]
								}
							}
						]
					},
					"saved_object_attributes" : {
						"description" : "",
						"digest" : "",
						"globalpatchername" : "",
						"tags" : ""
					},
					"text" : "p mode 1",
					"varname" : "mode_1_tab"
				}
			},
			{
				"box" : {
					"id" : "obj-6",
					"maxclass" : "newobj",
					"numinlets" : 0,
					"numoutlets" : 0,
					"patching_rect" : [ 350.0, 80.0, 78.0, 22.0 ],
					"patcher" : {
						"fileversion" : 1,
						"appversion" : {
							"major" : 7,
							"minor" : 3,
							"revision" : 6,
							"architecture" : "x64",
							"modernui" : 1
						},
						"classnamespace" : "box",
						"rect" : [ 100.0, 100.0, 920.0, 640.0 ],
						"bglocked" : 0,
						"openinpresentation" : 0,
						"default_fontsize" : 12.0,
						"default_fontface" : 0,
						"default_fontname" : "Arial",
						"gridonopen" : 1,
						"gridsize" : [ 15.0, 15.0 ],
						"gridsnaponopen" : 1,
						"statusbarvisible" : 2,
						"toolbarvisible" : 1,
						"showontab" : 1,
						"boxes" : [
							{
								"box" : {
									"id" : "obj-1",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 10.0, 600.0, 29.3 ],
									"text" : "messages",
									"fontsize" : 20.0,
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-2",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 42.0, 860.0, 20.0 ],
									"text" : "In Max every message has the same effect on every inlet."
								}
							},
							{
								"box" : {
									"id" : "obj-3",
									"maxclass" : "newobj",
									"numinlets" : 8,
									"numoutlets" : 3,
									"outlettype" : [ "signal", "signal", "signal" ],
									"patching_rect" : [ 20.0, 454.0, 320.0, 22.0 ],
									"text" : "tovi.bounce~ 3 -1 1 0"
								}
							},
							{
								"box" : {
									"id" : "obj-4",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 74.0, 75.0, 20.0 ],
									"text" : "freq 1"
								}
							},
							{
								"box" : {
									"id" : "obj-5",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 96.0, 75.0, 22.0 ],
									"text" : "loadmess 110."
								}
							},
							{
								"box" : {
									"id" : "obj-6",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 20.0, 124.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-7",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 100.0, 74.0, 75.0, 20.0 ],
									"text" : "freq 2"
								}
							},
							{
								"box" : {
									"id" : "obj-8",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 100.0, 96.0, 75.0, 22.0 ],
									"text" : "loadmess 220."
								}
							},
							{
								"box" : {
									"id" : "obj-9",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 100.0, 124.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-10",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 180.0, 74.0, 75.0, 20.0 ],
									"text" : "freq 3"
								}
							},
							{
								"box" : {
									"id" : "obj-11",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 180.0, 96.0, 75.0, 22.0 ],
									"text" : "loadmess 440."
								}
							},
							{
								"box" : {
									"id" : "obj-12",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 180.0, 124.0, 60.0, 22.0 ],
									"minimum" : 0.0
								}
							},
							{
								"box" : {
									"id" : "obj-13",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 164.0, 100.0, 22.0 ],
									"text" : "dc 1 1 1"
								}
							},
							{
								"box" : {
									"id" : "obj-14",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 164.0, 640.0, 20.0 ],
									"text" : "DC blockers on for the first voices (nonzero on, 0 off; a flag keeps its low 8 bits)"
								}
							},
							{
								"box" : {
									"id" : "obj-15",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 190.0, 100.0, 22.0 ],
									"text" : "dc 0 0 0"
								}
							},
							{
								"box" : {
									"id" : "obj-16",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 190.0, 640.0, 20.0 ],
									"text" : "DC blockers off"
								}
							},
							{
								"box" : {
									"id" : "obj-17",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 216.0, 100.0, 22.0 ],
									"text" : "fm 1 2 0.5"
								}
							},
							{
								"box" : {
									"id" : "obj-18",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 216.0, 640.0, 20.0 ],
									"text" : "the ball of voice 1 modulates the frequency of voice 2 (depth at most 40, negative allowed)"
								}
							},
							{
								"box" : {
									"id" : "obj-19",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 242.0, 100.0, 22.0 ],
									"text" : "fm 3 1 -2"
								}
							},
							{
								"box" : {
									"id" : "obj-20",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 242.0, 640.0, 34.0 ],
									"text" : "the ball of voice 3 modulates voice 1; an invalid voice posts \"ERROR - invalid cross mod argument\"",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-21",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 268.0, 100.0, 22.0 ],
									"text" : "fmoff"
								}
							},
							{
								"box" : {
									"id" : "obj-22",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 268.0, 640.0, 20.0 ],
									"text" : "clears the whole modulation matrix"
								}
							},
							{
								"box" : {
									"id" : "obj-23",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 294.0, 100.0, 22.0 ],
									"text" : "shape 1 0.8"
								}
							},
							{
								"box" : {
									"id" : "obj-24",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 294.0, 640.0, 20.0 ],
									"text" : "rounds the corners of voice 1 (sine); magnitude held to 0.05 .. 1, mode 0 only"
								}
							},
							{
								"box" : {
									"id" : "obj-25",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 320.0, 100.0, 22.0 ],
									"text" : "shape 2 -0.6"
								}
							},
							{
								"box" : {
									"id" : "obj-26",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 320.0, 640.0, 20.0 ],
									"text" : "sharpens the corners of voice 2 (sinh)"
								}
							},
							{
								"box" : {
									"id" : "obj-27",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 346.0, 100.0, 22.0 ],
									"text" : "shape 3 0.05"
								}
							},
							{
								"box" : {
									"id" : "obj-28",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 346.0, 640.0, 20.0 ],
									"text" : "below 0.1 the triangle of voice 3 is left unshaped"
								}
							},
							{
								"box" : {
									"id" : "obj-29",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 372.0, 100.0, 22.0 ],
									"text" : "fmax 2000"
								}
							},
							{
								"box" : {
									"id" : "obj-30",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 372.0, 640.0, 20.0 ],
									"text" : "no ball bounces faster than 2000 Hz, whatever its range"
								}
							},
							{
								"box" : {
									"id" : "obj-31",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 398.0, 100.0, 22.0 ],
									"text" : "fmax 15000"
								}
							},
							{
								"box" : {
									"id" : "obj-32",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 398.0, 640.0, 20.0 ],
									"text" : "the default ceiling"
								}
							},
							{
								"box" : {
									"id" : "obj-33",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 424.0, 100.0, 22.0 ],
									"text" : "exact 1"
								}
							},
							{
								"box" : {
									"id" : "obj-34",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 424.0, 640.0, 34.0 ],
									"text" : "exact contacts between neighbouring balls in mode 1: nonzero on, 0 off; stored and without effect in mode 0",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-35",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 450.0, 100.0, 22.0 ],
									"text" : "exact 0"
								}
							},
							{
								"box" : {
									"id" : "obj-36",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 450.0, 640.0, 20.0 ],
									"text" : "exact contacts off, as at creation"
								}
							},
							{
								"box" : {
									"id" : "obj-37",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 20.0, 476.0, 100.0, 22.0 ],
									"text" : "bang"
								}
							},
							{
								"box" : {
									"id" : "obj-38",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 476.0, 640.0, 20.0 ],
									"text" : "posts the current ceiling factor and \"bang does nowt\" in the Max window"
								}
							},
							{
								"box" : {
									"id" : "obj-39",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 270.0, 74.0, 600.0, 34.0 ],
									"text" : "fmax hz: the bounce-frequency ceiling: no ball bounces faster than hz Hz, whatever its range (0.001 to 15000; default 15000; other values are ignored)",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-40",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 554.0, 140.0, 90.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-41",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 170.0, 554.0, 140.0, 90.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-42",
									"maxclass" : "scope~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 320.0, 554.0, 140.0, 90.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-43",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 500.0, 534.0, 230.0, 20.0 ],
									"text" : "volume, 0 to 1 (starts at 0)",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-44",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 500.0, 558.0, 75.0, 22.0 ],
									"text" : "loadmess 0."
								}
							},
							{
								"box" : {
									"id" : "obj-45",
									"maxclass" : "flonum",
									"numinlets" : 1,
									"numoutlets" : 2,
									"outlettype" : [ "", "bang" ],
									"format" : 6,
									"patching_rect" : [ 500.0, 586.0, 60.0, 22.0 ],
									"minimum" : 0.0,
									"maximum" : 1.0
								}
							},
							{
								"box" : {
									"id" : "obj-46",
									"maxclass" : "message",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 500.0, 614.0, 47.0, 22.0 ],
									"text" : "$1 50"
								}
							},
							{
								"box" : {
									"id" : "obj-47",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 2,
									"outlettype" : [ "signal", "bang" ],
									"patching_rect" : [ 500.0, 642.0, 45.0, 22.0 ],
									"text" : "line~"
								}
							},
							{
								"box" : {
									"id" : "obj-48",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 590.0, 642.0, 64.8, 22.0 ],
									"text" : "*~ 0.025"
								}
							},
							{
								"box" : {
									"id" : "obj-49",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 660.0, 642.0, 64.8, 22.0 ],
									"text" : "*~ 0.025"
								}
							},
							{
								"box" : {
									"id" : "obj-50",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 590.0, 674.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-51",
									"maxclass" : "newobj",
									"numinlets" : 2,
									"numoutlets" : 1,
									"outlettype" : [ "signal" ],
									"patching_rect" : [ 660.0, 674.0, 45.0, 22.0 ],
									"text" : "*~ 0."
								}
							},
							{
								"box" : {
									"id" : "obj-52",
									"maxclass" : "ezdac~",
									"numinlets" : 2,
									"numoutlets" : 0,
									"patching_rect" : [ 610.0, 709.0, 45.0, 45.0 ]
								}
							},
							{
								"box" : {
									"id" : "obj-53",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 660.0, 719.0, 200.0, 34.0 ],
									"text" : "click the loudspeaker to start the audio",
									"linecount" : 2
								}
							}
						],
						"lines" : [
							{
								"patchline" : {
									"source" : [ "obj-5", 0 ],
									"destination" : [ "obj-6", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-6", 0 ],
									"destination" : [ "obj-3", 2 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-8", 0 ],
									"destination" : [ "obj-9", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-9", 0 ],
									"destination" : [ "obj-3", 3 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-11", 0 ],
									"destination" : [ "obj-12", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-12", 0 ],
									"destination" : [ "obj-3", 4 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-13", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-15", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-17", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-19", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-21", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-23", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-25", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-27", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-29", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-31", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-33", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-35", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-37", 0 ],
									"destination" : [ "obj-3", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 0 ],
									"destination" : [ "obj-40", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 1 ],
									"destination" : [ "obj-41", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 2 ],
									"destination" : [ "obj-42", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-44", 0 ],
									"destination" : [ "obj-45", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-45", 0 ],
									"destination" : [ "obj-46", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-46", 0 ],
									"destination" : [ "obj-47", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 0 ],
									"destination" : [ "obj-48", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 2 ],
									"destination" : [ "obj-48", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-3", 1 ],
									"destination" : [ "obj-49", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-48", 0 ],
									"destination" : [ "obj-50", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-49", 0 ],
									"destination" : [ "obj-51", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-47", 0 ],
									"destination" : [ "obj-50", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-47", 0 ],
									"destination" : [ "obj-51", 1 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-50", 0 ],
									"destination" : [ "obj-52", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-51", 0 ],
									"destination" : [ "obj-52", 1 ]
								}
							}
						]
					},
					"saved_object_attributes" : {
						"description" : "",
						"digest" : "",
						"globalpatchername" : "",
						"tags" : ""
					},
					"text" : "p messages",
					"varname" : "messages_tab"
				}
			},
			{
				"box" : {
					"id" : "obj-7",
					"maxclass" : "newobj",
					"numinlets" : 0,
					"numoutlets" : 0,
					"patching_rect" : [ 460.0, 80.0, 31.799999999999997, 22.0 ],
					"patcher" : {
						"fileversion" : 1,
						"appversion" : {
							"major" : 7,
							"minor" : 3,
							"revision" : 6,
							"architecture" : "x64",
							"modernui" : 1
						},
						"classnamespace" : "box",
						"rect" : [ 100.0, 100.0, 920.0, 640.0 ],
						"bglocked" : 0,
						"openinpresentation" : 0,
						"default_fontsize" : 12.0,
						"default_fontface" : 0,
						"default_fontname" : "Arial",
						"gridonopen" : 1,
						"gridsize" : [ 15.0, 15.0 ],
						"gridsnaponopen" : 1,
						"statusbarvisible" : 2,
						"toolbarvisible" : 1,
						"showontab" : 1,
						"boxes" : [
							{
								"box" : {
									"id" : "obj-1",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 10.0, 600.0, 29.3 ],
									"text" : "tovi.bounce~ reference",
									"fontsize" : 20.0,
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-2",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 42.0, 860.0, 34.0 ],
									"text" : "Chained bouncing-ball oscillators. One instance renders 1 to 10 voices; each voice is a ball travelling between its neighbours (the outer bounds for the lowest and the highest voice), its position a triangle wave of variable symmetry.",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-3",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 90.0, 110.0, 20.0 ],
									"text" : "arguments",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-4",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 90.0, 760.0, 48.0 ],
									"text" : "tovi.bounce~ [voices] [lower] [upper] [mode]: voices 1 to 10 (default 1); lower and upper outer bound (default -1 and 1; an inverted or too narrow range is raised while running); mode 0 shaped corners (default) or 1 polynomial transition regions (below 0 gives 0, above 1 gives 1).",
									"linecount" : 3
								}
							},
							{
								"box" : {
									"id" : "obj-5",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 146.0, 110.0, 20.0 ],
									"text" : "inlets",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-6",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 146.0, 760.0, 48.0 ],
									"text" : "With n voices, 2n+2 inlets, each a signal or a float: 0 lower outer bound, 1 upper outer bound, 2 .. n+1 frequency in Hz of voices 1 .. n (a float stores its magnitude), n+2 .. 2n+1 symmetry of voices 1 .. n, 0 to 1 (0.5 is a symmetric triangle; held to 0.001 .. 0.999).",
									"linecount" : 3
								}
							},
							{
								"box" : {
									"id" : "obj-7",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 202.0, 110.0, 20.0 ],
									"text" : "outlets",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-8",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 202.0, 760.0, 20.0 ],
									"text" : "n signal outlets: the position of ball 1 .. n (shaped in mode 0)."
								}
							},
							{
								"box" : {
									"id" : "obj-9",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 230.0, 110.0, 20.0 ],
									"text" : "frequency",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-10",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 230.0, 760.0, 34.0 ],
									"text" : "A voice's frequency f makes its ball bounce at 2 f / width Hz, width being the range it travels: f Hz on a range of width 2 (the default -1 .. 1). On 0 .. 1, 440 bounces at 880 Hz; on -10 .. 10, 5000 bounces at 500 Hz.",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-11",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 272.0, 110.0, 20.0 ],
									"text" : "chains",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-12",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 272.0, 760.0, 62.0 ],
									"text" : "Chained voices push each other, so they lock to a shared rhythm rather than sounding as a chord. Measured: at 110, 165, 220 and 330 Hz on -1 .. 1 the four balls repeat together every 214 samples at 44.1 kHz (206 Hz), and each voice's strongest lines lie near 210, 412, 614 and 823 Hz, none at the frequency it was given. Alone, each voice plays its own frequency.",
									"linecount" : 4
								}
							},
							{
								"box" : {
									"id" : "obj-13",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 342.0, 110.0, 20.0 ],
									"text" : "messages",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-14",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 342.0, 760.0, 76.0 ],
									"text" : "dc flag1 flag2 ...: DC blockers on or off. fm in out depth: the ball of voice in modulates the frequency of voice out. fmoff: clears all modulation. shape voice amount: corner shaping in mode 0. fmax hz: the bounce-frequency ceiling: no ball bounces faster than hz Hz, whatever its range (0.001 to 15000; default 15000; other values are ignored). exact on: exact contacts between neighbouring balls in mode 1 (nonzero on, 0 off; off at creation). bang: posts the ceiling factor.",
									"linecount" : 5
								}
							},
							{
								"box" : {
									"id" : "obj-15",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 426.0, 110.0, 20.0 ],
									"text" : "reference",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-16",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 130.0, 426.0, 760.0, 34.0 ],
									"text" : "The reference page, docs/refpages/tovi.bounce~.maxref.xml in the package, holds the same in Max's reference format.",
									"linecount" : 2
								}
							},
							{
								"box" : {
									"id" : "obj-17",
									"maxclass" : "comment",
									"numinlets" : 1,
									"numoutlets" : 0,
									"patching_rect" : [ 20.0, 478.0, 70.0, 20.0 ],
									"text" : "see also",
									"fontface" : 1
								}
							},
							{
								"box" : {
									"id" : "obj-18",
									"maxclass" : "umenu",
									"numinlets" : 1,
									"numoutlets" : 3,
									"patching_rect" : [ 90.0, 478.0, 110.0, 22.0 ],
									"outlettype" : [ "int", "", "" ],
									"items" : [ "tri~", ",", "triangle~", ",", "phasor~", ",", "saw~", ",", "rect~" ],
									"parameter_enable" : 0
								}
							},
							{
								"box" : {
									"id" : "obj-19",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 90.0, 508.0, 91.19999999999999, 22.0 ],
									"text" : "prepend help"
								}
							},
							{
								"box" : {
									"id" : "obj-20",
									"maxclass" : "newobj",
									"numinlets" : 1,
									"numoutlets" : 1,
									"outlettype" : [ "" ],
									"patching_rect" : [ 90.0, 536.0, 64.8, 22.0 ],
									"text" : "pcontrol"
								}
							}
						],
						"lines" : [
							{
								"patchline" : {
									"source" : [ "obj-18", 1 ],
									"destination" : [ "obj-19", 0 ]
								}
							},
							{
								"patchline" : {
									"source" : [ "obj-19", 0 ],
									"destination" : [ "obj-20", 0 ]
								}
							}
						]
					},
					"saved_object_attributes" : {
						"description" : "",
						"digest" : "",
						"globalpatchername" : "",
						"tags" : ""
					},
					"text" : "p ?",
					"varname" : "q_tab"
				}
			}
		],
		"lines" : [  ]
	}
}

// The page's side of the browser build, run before the game's main: it reads the address,
// holds the profile for this tab, mounts it from the browser's storage, and mirrors it back
// whenever the game has saved.

(function () {
  'use strict';
  var query = new URLSearchParams(window.location.search);
  var args = [];
  ['seed', 'ad-fill', 'ad-latency'].forEach(function (name) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  });
  if (query.has('splash')) args.push('--splash');
  // A scenario: a file beside the page (?script=level.txt) or commands in the address
  // (?commands=frames 60;dump), the runner's commands either way, one per line or ';'.
  var script = query.get('script');
  var commands = query.get('commands');
  if (script !== null || commands !== null) args.push('--script', '/scenario.txt');
  Module.arguments = args;
  Module.mfOutput = [];
  Module.print = function (line) {
    Module.mfOutput.push(line);
    console.log(line);
  };
  Module.printErr = function (line) {
    console.warn(line);
  };
  Module.canvas = document.getElementById('canvas');
  Module.canvas.addEventListener('webglcontextlost', function (event) {
    event.preventDefault();
  });

  // main's status once the game is set up (and a scenario played): 0 when all went well. The
  // page's shell makes the promise, so that it is there before this script has loaded.
  var ready = Module.mfStartedResolve;
  if (!Module.mfStarted) {
    Module.mfStarted = new Promise(function (resolve) {
      ready = resolve;
    });
  }
  Module.mfReady = function (status) {
    document.body.setAttribute('data-mf-status', String(status));
    ready(status);
    // Without a first frame to wait for, the page's after-start work starts now.
    if (status !== 0 && Module.mfAfterStart) Module.mfAfterStart();
  };

  // The game's state as the runner's dump gives it, and one runner command played now ('' when
  // it ran, otherwise its message): for the console and the page's tests.
  Module.mfDump = function () {
    return JSON.parse(UTF8ToString(Module._mf_web_dump()));
  };
  // `use` gets `text` as a C string, for the call it makes.
  function withText(text, use) {
    var bytes = lengthBytesUTF8(text) + 1;
    var copy = _malloc(bytes);
    stringToUTF8(text, copy, bytes);
    try {
      return use(copy);
    } finally {
      _free(copy);
    }
  }
  // Calls one of the game's text functions with `text`, and returns its answer.
  function ask(call, text) {
    return withText(text, function (copy) {
      return UTF8ToString(call(copy));
    });
  }
  Module.mfRun = function (line) {
    return ask(Module._mf_web_run, line);
  };

  // Where a finger would touch 'button NAME', 'unit CELL' or 'cell CELL': {x, y} in the
  // canvas's CSS pixels, or null.
  Module.mfWhere = function (target) {
    var answer = ask(Module._mf_web_where, target);
    if (!answer) return null;
    var xy = answer.split(' ').map(Number);
    return { x: xy[0], y: xy[1] };
  };

  var saving = false;
  var again = false;
  Module.mfStored = 0;
  // The profile folder written back to the browser's storage. One write at a time; saves
  // that come meanwhile are gathered into the next.
  Module.mfMirrorProfile = function () {
    if (!Module.mfProfileLockHeld) return;
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) {
        document.body.setAttribute('data-mf-store-error', String(error));
      } else {
        Module.mfStored += 1;
      }
      // The game tells the player (and the log) as it tells a failed save.
      withText(error ? String(error) : '', function (reason) {
        Module._mf_web_stored(error ? 0 : 1, reason);
      });
      if (again) {
        again = false;
        Module.mfMirrorProfile();
      }
    });
  };
  Module.mfIdle = function () {
    return !saving && !again;
  };

  // Sound starts on the first touch, click or key: the audio context is made inside it (so
  // every browser lets it run), then the game opens its device on it. Before the game has
  // started, the next touch tries again.
  var gestures = ['pointerdown', 'touchstart', 'keydown'];
  function sound() {
    var sdl = (Module.SDL2 = Module.SDL2 || {});
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!sdl.audioContext && Context) sdl.audioContext = new Context();
    if (sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
    if (!Module._mf_web_open_audio || !Module._mf_web_open_audio()) return;
    gestures.forEach(function (name) {
      window.removeEventListener(name, sound, true);
    });
  }
  gestures.forEach(function (name) {
    window.addEventListener(name, sound, true);
  });

  function hidden() {
    if (Module._mf_web_page_hidden) Module._mf_web_page_hidden();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
  window.addEventListener('pagehide', hidden);

  // One tab holds the profile at a time: the lock is the browser's, across its tabs, and is let
  // go when the tab goes. Browsers without locks have one tab's worth of safety only.
  function HoldProfile() {
    return new Promise(function (resolve) {
      if (!navigator.locks || !navigator.locks.request) {
        resolve({ held: true, db: null });
        return;
      }
      navigator.locks.request('mergefield-profile', { ifAvailable: true }, function (lock) {
        resolve({ held: lock !== null, db: null });
        if (lock === null) return undefined;
        return new Promise(function () {});
      });
    });
  }

  // The game's start waits for the profile only at its profile step (Module.mfProfileReady),
  // so the lock and the browser's storage are asked for while its first steps run.
  Module.mfProfileReady = false;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('mf-scenario');
    FS.mkdir('/profile');
    if (script !== null) {
      fetch(script)
        .then(function (response) {
          if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
          return response.text();
        })
        .then(function (text) {
          FS.writeFile('/scenario.txt', text);
        })
        .catch(function (error) {
          // The runner then says it cannot read the script, and the game plays on.
          console.error('mergefield: cannot fetch the script ' + script + ': ' + error);
        })
        .finally(function () {
          removeRunDependency('mf-scenario');
        });
    } else {
      if (commands !== null) FS.writeFile('/scenario.txt', commands.split(';').join('\n') + '\n');
      removeRunDependency('mf-scenario');
    }

    function open(held) {
      Module.mfProfileLockHeld = held;
      if (!held) {
        Module.mfProfileReady = true;
        return;
      }
      FS.mount(IDBFS, {}, '/profile');
      FS.syncfs(true, function (error) {
        if (error) console.error('mergefield: cannot read the stored profile: ' + error);
        Module.mfProfileReady = true;
      });
    }
    // The shell asked for the lock and the database as its downloads started (Module.mfProfile);
    // a page without it asks now.
    (Module.mfProfile || HoldProfile()).then(function (asked) {
      var db = asked.db;
      // IDBFS takes the database opened for it when it is the one it would open itself.
      if (db && db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) {
        IDBFS.dbs['/profile'] = db;
      } else if (db) {
        db.close();
      }
      open(asked.held);
    });
  });
})();

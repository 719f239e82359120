// The page's side that must be ready before the program starts (linked in with --pre-js).
// Nothing here runs in the program's worker threads.
if (typeof window === 'object' && !ENVIRONMENT_IS_PTHREAD) {
  // The data folder lives in IndexedDB: read back before the program starts, written back after
  // every change, so that a tab closed at any moment loses nothing.
  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    var dir = Module['gbPersistentFolder'];
    if (!dir) return;
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('gb-persistent-folder');
    FS.syncfs(true, function (e) {
      if (e) console.warn('Glimmerbox: the saved data could not be read back: ' + e);
      removeRunDependency('gb-persistent-folder');
    });

    var syncing = false, again = false, queued = false;
    var save = function () {
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (e) {
        syncing = false;
        if (e) console.warn('Glimmerbox: the data could not be saved: ' + e);
        if (again) { again = false; save(); } else if (Module['gbSaved']) Module['gbSaved']();
      });
    };
    var touched = function (path) {
      if (!path || (path !== dir && path.indexOf(dir + '/') !== 0) || queued) return;
      queued = true;  // once per task: a write of several calls is saved together, right after
      Promise.resolve().then(function () { queued = false; save(); });
    };
    var wrap = function (name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        touched(pathOf.apply(null, arguments));
        return result;
      };
    };
    wrap('write', function (stream) { return stream.path; });
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    wrap('truncate', function (path) { return typeof path === 'string' ? path : path.path; });
    wrap('rename', function (from, to) { return to; });
    wrap('unlink', function (path) { return path; });
    wrap('rmdir', function (path) { return path; });
    wrap('mkdir', function (path) { return path; });
    window.addEventListener('pagehide', save);
  });

  // The microphone as it is: voice processing would flatten the loudness curve.
  var media = navigator.mediaDevices;
  if (media && media.getUserMedia) {
    var getUserMedia = media.getUserMedia.bind(media);
    media.getUserMedia = function (constraints) {
      if (constraints && constraints.audio === true)
        constraints = Object.assign({}, constraints, {audio: {echoCancellation: false, noiseSuppression: false, autoGainControl: false}});
      return getUserMedia(constraints);
    };
  }

  // Browsers start sound only from a gesture they count as one: a touchstart is none, its end is.
  var resumeAudio = function () {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume();
  };
  ['pointerup', 'touchend', 'mouseup', 'keydown', 'click'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, {capture: true, passive: true});
  });
}

// Starts Glimmerbox in the page: the threads' cross-origin isolation (from the server, else from
// our service worker after one reload), the program's command line, the loading bar, and what
// the program reports back.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var lang = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  if (/^ru\b/i.test(lang)) document.querySelector('link[rel=manifest]').href = 'manifest.ru.webmanifest';
  var ru = /^ru\b/i.test(lang);
  var text = {
    loading: ru ? 'Загрузка…' : 'Loading…',
    closed: ru ? 'Глиммербокс закрыт.' : 'Glimmerbox has closed.',
    again: ru ? 'Открыть снова' : 'Open again',
    failed: ru ? 'Глиммербокс не смог запуститься: ' : 'Glimmerbox could not start: ',
    noThreads: ru ? 'этот браузер не даёт странице общую память (нужны HTTPS или localhost и свежий браузер).'
                  : 'this browser gives the page no shared memory (it needs HTTPS or localhost and a recent browser).',
  };
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var status = document.getElementById('status');
  status.textContent = text.loading;

  function message(words, button, action) {
    loading.hidden = true;
    document.getElementById('message-text').textContent = words;
    var b = document.getElementById('message-button');
    b.hidden = !button;
    b.textContent = button || '';
    b.onclick = action || null;
    document.getElementById('message').hidden = false;
  }

  var worker = 'serviceWorker' in navigator && window.isSecureContext && !params.has('no-worker')
    ? navigator.serviceWorker.register('sw.js') : null;
  if (!self.crossOriginIsolated) {
    // Only pages served with the isolation headers get shared memory: our worker adds them, from
    // the next load on.
    if (!worker || sessionStorage.getItem('glimmerbox-reloaded')) return message(text.failed + text.noThreads);
    sessionStorage.setItem('glimmerbox-reloaded', '1');
    navigator.serviceWorker.ready.then(function () { location.reload(); });
    return;
  }
  sessionStorage.removeItem('glimmerbox-reloaded');

  var tour = params.has('tour');
  var args = ['--assets', '/glimmerbox', '--lang', lang];
  if (tour) args = args.concat(['--headless', '--script', '/glimmerbox/tour/tour.gbs', '--screenshots', '/tour', '--data-dir', '/tour-data']);
  else args = args.concat(['--data-dir', '/data']);

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    gbPersistentFolder: tour ? null : '/data',
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    setStatus: function (s) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(s || '');
      if (m) progress.value = Number(m[1]) / Number(m[2]);
    },
    gbFirstFrame: function () { loading.hidden = true; },
    gbSaved: function () { window.glimmerboxSaves = (window.glimmerboxSaves || 0) + 1; },
    gbEnded: function () { message(text.closed, text.again, function () { location.reload(); }); },
    onExit: function (code) {
      window.glimmerboxExitCode = code;
      if (!tour) message(text.closed, text.again, function () { location.reload(); });
    },
    onAbort: function (what) { message(text.failed + what); },
  };
  var script = document.createElement('script');
  script.src = 'glimmerbox.js';
  script.onerror = function () { message(text.failed + 'glimmerbox.js'); };
  document.body.appendChild(script);
})();

// The "Try it live" control of a lesson's page, as ./suite serve serves it.
// Pressing it asks the server for a session of the page's program and shows
// the program's window in place of its first picture, in noVNC's canvas at
// the window's size; the mouse and the keys over the canvas go to the
// program. Stop, or leaving the page, ends the session.

import RFB from '/novnc/core/rfb.js';

const control = document.querySelector('div.live');
if (control) {
  const name = control.dataset.program;
  const tryIt = control.querySelector('button.try-live');
  const stop = control.querySelector('button.stop-live');
  const message = control.querySelector('.live-message');
  const picture = document.querySelector('div.pictures figure');
  let live = null;

  const say = text => { message.textContent = text; };

  function shown(running) {
    tryIt.hidden = running;
    stop.hidden = !running;
    if (picture) picture.hidden = running;
  }

  async function end() {
    if (!live) return;
    const { rfb, screen, token } = live;
    live = null;
    rfb.disconnect();
    screen.remove();
    shown(false);
    // The socket closing ends the session too; this says so at once.
    fetch(`/live/session/${token}/stop`, { method: 'POST', keepalive: true }).catch(() => {});
  }

  tryIt.addEventListener('click', async () => {
    if (live) return;
    tryIt.disabled = true;
    say('Starting…');
    let answer;
    try {
      answer = await fetch(`/live/${encodeURIComponent(name)}/session`, { method: 'POST' });
    } catch (error) {
      say('The server cannot be reached.');
      tryIt.disabled = false;
      return;
    }
    tryIt.disabled = false;
    if (!answer.ok) {
      say(await answer.text());
      return;
    }
    const { token, width, height } = await answer.json();
    const screen = document.createElement('div');
    screen.className = 'live-screen';
    screen.style.width = `${width}px`;
    screen.style.height = `${height}px`;
    (picture || control).insertAdjacentElement(picture ? 'beforebegin' : 'afterend', screen);
    const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
    const rfb = new RFB(screen, `${scheme}://${location.host}/live/session/${token}`, { shared: false });
    // Lossless pictures: the window's colours exactly as the program draws them.
    rfb.qualityLevel = 9;
    rfb.compressionLevel = 2;
    rfb.scaleViewport = false;
    rfb.resizeSession = false;
    rfb.focusOnClick = true;
    live = { rfb, screen, token };
    shown(true);
    say('');
    rfb.addEventListener('connect', () => { screen.dataset.connected = 'yes'; rfb.focus(); });
    rfb.addEventListener('disconnect', event => {
      if (live && live.rfb === rfb) {
        end();
        say(event.detail.clean ? 'The session has ended.' : 'The session was cut off.');
      }
    });
  });
  stop.addEventListener('click', () => { end(); say('Stopped.'); });
  window.addEventListener('pagehide', () => { end(); });
}

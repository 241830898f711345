// The demo page: camera (or a dropped photo or video) beside its cartoon, processed in a worker.
// Where the browser hands out camera frames as VideoFrames (Chromium: MediaStreamTrackProcessor)
// they go to the library as they are; elsewhere the picture goes through a canvas as RGBA.
import { STYLE_COUNT } from '../stylize.mjs';

const THUMB_WIDTH = 96;
const THUMB_HEIGHT = 72;
// The thumbnails follow a moving picture: a camera's first frames are often black or dark while its
// exposure settles.
const THUMB_INTERVAL_MS = 1000;

const params = new URLSearchParams(location.search);
const log = params.has('log');          // tests: digests of every camera frame and its cartoon
const forceRgba = params.get('path') === 'rgba';

const $ = (id) => document.getElementById(id);
const sourceCanvas = $('source');
const cartoonCanvas = $('cartoon');
const sourceCtx = sourceCanvas.getContext('2d', { willReadFrequently: true });
const cartoonCtx = cartoonCanvas.getContext('2d');
const video = $('source-video');

const worker = new Worker(new URL(`worker.mjs${location.search}`, import.meta.url), { type: 'module' });

const state = {
  style: Number(params.get('style') ?? 0),
  steady: false,
  refine: params.get('refine') === '1',
  busy: false,          // a frame is in the worker; newer ones are dropped meanwhile
  stop: null,           // ends the running source
  path: '',
  shown: 0,             // cartoon frames drawn
  times: [],            // processing ms of recent frames
  stamps: [],           // when recent frames were shown
  thumbsAt: -Infinity,  // when the thumbnails were last asked for
  thumbsPending: false, // the worker is making them
  thumbsShown: 0,       // sets of thumbnails drawn
  camera: false,        // the camera is the source
  restyle: null,        // redoes a still picture in the new style
};

// What tests read: the processed sequence and what came of it.
window.stylizeDemo = {
  frames: [], ready: false, errors: [], shown: () => state.shown, thumbs: () => state.thumbsShown,
};

function message(text) {
  $('message').textContent = text;
}

function setStyle(style) {
  state.style = style;
  for (const b of $('styles').children) b.setAttribute('aria-checked', String(Number(b.dataset.style) === style));
}

function buildStyleButtons() {
  for (let style = 0; style < STYLE_COUNT; ++style) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.style = String(style);
    button.setAttribute('role', 'radio');
    button.title = `style ${style}`;
    const canvas = document.createElement('canvas');
    canvas.width = THUMB_WIDTH;
    canvas.height = THUMB_HEIGHT;
    const label = document.createElement('span');
    label.textContent = String(style);
    button.append(canvas, label);
    button.addEventListener('click', () => setStyle(style));
    $('styles').append(button);
  }
  setStyle(state.style);
}

function recordTiming(ms) {
  const now = performance.now();
  state.times.push(ms);
  state.stamps.push(now);
  while (state.stamps.length > 1 && now - state.stamps[0] > 2000) {
    state.stamps.shift();
    state.times.shift();
  }
  const span = (now - state.stamps[0]) / 1000;
  const fps = span > 0 ? (state.stamps.length - 1) / span : 0;
  const mean = state.times.reduce((a, b) => a + b, 0) / state.times.length;
  $('stats').textContent = `${fps.toFixed(1)} fps · ${mean.toFixed(1)} ms/frame · ${state.path}`;
}

// The picture's size on the page: scaled down to at most limit pixels wide.
function pictureSize(width, height, limit = 1280) {
  const scale = Math.min(1, limit / width);
  return [Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale))];
}

function resizeViews(width, height) {
  for (const c of [sourceCanvas, cartoonCanvas]) {
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
    }
  }
}

// Small copy of the source canvas for the thumbnails: at once for a new source, then about once a
// second while it moves.
function thumbsDue() {
  return !state.thumbsPending && performance.now() - state.thumbsAt >= THUMB_INTERVAL_MS;
}

function requestThumbs() {
  state.thumbsAt = performance.now();
  state.thumbsPending = true;
  const small = new OffscreenCanvas(THUMB_WIDTH, THUMB_HEIGHT);
  const ctx = small.getContext('2d');
  ctx.drawImage(sourceCanvas, 0, 0, THUMB_WIDTH, THUMB_HEIGHT);
  worker.postMessage({ type: 'thumbs', image: ctx.getImageData(0, 0, THUMB_WIDTH, THUMB_HEIGHT) });
}

function sendRgba() {
  const image = sourceCtx.getImageData(0, 0, sourceCanvas.width, sourceCanvas.height);
  state.busy = true;
  worker.postMessage({ type: 'rgba', image, style: state.style, steady: state.steady,
                      refine: state.refine },
                     [image.data.buffer]);
}

worker.onmessage = ({ data }) => {
  switch (data.type) {
    case 'ready':
      $('steady-toggle').hidden = !data.steadySupported;
      window.stylizeDemo.simd = data.simd;
      window.stylizeDemo.ready = true;
      message('');
      break;
    case 'video': {
      state.busy = false;
      cartoonCtx.drawImage(data.frame, 0, 0, cartoonCanvas.width, cartoonCanvas.height);
      data.frame.close();
      ++state.shown;
      if (log) window.stylizeDemo.frames.push({ input: data.input, output: data.output, style: data.style, format: data.format });
      recordTiming(data.ms);
      break;
    }
    case 'rgba':
      state.busy = false;
      cartoonCtx.putImageData(data.image, 0, 0);
      ++state.shown;
      recordTiming(data.ms);
      break;
    case 'thumbs':
      state.thumbsPending = false;
      ++state.thumbsShown;
      data.images.forEach((image, style) => {
        $('styles').children[style].querySelector('canvas').getContext('2d').putImageData(image, 0, 0);
      });
      break;
    case 'error':
      state.busy = false;
      if (data.request === 'thumbs') state.thumbsPending = false;
      window.stylizeDemo.errors.push(data.message);
      message(data.message);
      break;
  }
};
worker.onerror = (e) => {
  window.stylizeDemo.errors.push(e.message);
  message(`worker: ${e.message}`);
};

function stopSource() {
  state.stop?.();
  state.stop = null;
  $('camera').textContent = 'Start camera';
  state.busy = false;
  state.thumbsAt = -Infinity;
  worker.postMessage({ type: 'reset' });
}

// Camera frames as VideoFrames straight from the track (Chromium): exact I420 to the library.
async function runTrackFrames(track) {
  const processor = new MediaStreamTrackProcessor({ track });
  const reader = processor.readable.getReader();
  let running = true;
  state.stop = () => {
    running = false;
    reader.cancel();
    track.stop();
  };
  state.path = 'VideoFrame';
  while (running) {
    const { value: frame, done } = await reader.read();
    if (done) break;
    const { width, height } = frame.visibleRect;
    resizeViews(width, height);
    sourceCtx.drawImage(frame, 0, 0, width, height);
    if (thumbsDue()) requestThumbs();
    if (state.busy) {
      frame.close();
      continue;
    }
    state.busy = true;
    state.path = `${frame.format} VideoFrame`;
    worker.postMessage({ type: 'video', frame, style: state.style, steady: state.steady,
                        refine: state.refine, log }, [frame]);
  }
}

// Any playing <video> through a canvas: RGBA to the library.
function runVideoElement() {
  let running = true;
  state.stop = () => {
    running = false;
  };
  state.path = 'RGBA canvas';
  const [width, height] = pictureSize(video.videoWidth, video.videoHeight);
  resizeViews(width, height);
  const step = () => {
    if (!running) return;
    if (!video.paused && !video.ended) {
      sourceCtx.drawImage(video, 0, 0, width, height);
      if (thumbsDue()) requestThumbs();
      if (!state.busy) sendRgba();
    }
    if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(step);
    else requestAnimationFrame(step);
  };
  step();
}

async function toggleCamera() {
  if (state.camera) {
    state.camera = false;
    stopSource();
    return;
  }
  stopSource();
  try {
    const stream = await navigator.mediaDevices.getUserMedia({ video: true, audio: false });
    const [track] = stream.getVideoTracks();
    $('source-caption').textContent = `camera: ${track.label || 'default'}`;
    state.camera = true;
    $('camera').textContent = 'Stop camera';
    $('snapshot').disabled = false;
    if (!forceRgba && typeof MediaStreamTrackProcessor === 'function') {
      runTrackFrames(track);
    } else {
      video.srcObject = stream;
      await video.play();
      runVideoElement();
      const stopVideo = state.stop;
      state.stop = () => {
        stopVideo();
        track.stop();
      };
    }
  } catch (e) {
    message(`camera: ${e.message}`);
  }
}

async function showPhoto(file) {
  const bitmap = await createImageBitmap(file);
  const [width, height] = pictureSize(bitmap.width, bitmap.height);
  resizeViews(width, height);
  sourceCtx.drawImage(bitmap, 0, 0, width, height);
  bitmap.close();
  $('source-caption').textContent = `${file.name}: ${width} × ${height}`;
  state.path = 'RGBA canvas';
  requestThumbs();
  sendRgba();
  $('snapshot').disabled = false;
  // A photo has no neighbour frames: a style change restyles it from a fresh start.
  state.restyle = () => {
    worker.postMessage({ type: 'reset' });
    sendRgba();
  };
}

async function showVideoFile(file) {
  video.srcObject = null;
  video.src = URL.createObjectURL(file);
  video.loop = true;
  await video.play();
  $('source-caption').textContent = file.name;
  runVideoElement();
  $('snapshot').disabled = false;
}

async function openFile(file) {
  if (!file) return;
  state.camera = false;
  stopSource();
  state.restyle = null;
  try {
    if (file.type.startsWith('video/')) await showVideoFile(file);
    else await showPhoto(file);
  } catch (e) {
    message(`${file.name}: ${e.message}`);
  }
}

function snapshot() {
  cartoonCanvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `cartoon-style${state.style}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, 'image/png');
}

function wireUp() {
  buildStyleButtons();
  $('camera').addEventListener('click', toggleCamera);
  $('snapshot').addEventListener('click', snapshot);
  $('steady').addEventListener('change', (e) => {
    state.steady = e.target.checked;
  });
  $('refine').checked = state.refine;
  $('refine').addEventListener('change', (e) => {
    state.refine = e.target.checked;
    state.restyle?.();
  });
  $('styles').addEventListener('click', () => state.restyle?.());
  const zone = document.body;
  zone.addEventListener('dragover', (e) => {
    e.preventDefault();
    $('drop-zone').classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => $('drop-zone').classList.remove('dragging'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    $('drop-zone').classList.remove('dragging');
    openFile(e.dataTransfer.files[0]);
  });
  $('source').addEventListener('click', () => $('file').click());
  $('file').addEventListener('change', (e) => openFile(e.target.files[0]));
  message('loading the library…');
  worker.postMessage({ type: 'hello' });
  if (params.has('camera')) toggleCamera();
}

wireUp();

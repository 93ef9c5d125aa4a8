// The room's view: builds one tile per device from the stream's "room" event, then shows every
// frame as it comes. Plain DOM, no library; the stream reconnects by itself (EventSource).
"use strict";

const columns = ["left", "centerleft", "center", "centerright", "right"];
const rows = ["front", "midway", "back"];
const kindColours = { wind: "#5aa9e6", vibration: "#e67e22", fog: "#95a5a6", spraying: "#3498db",
                      scent: "#9b59b6", temperature: "#e74c3c", light: "#f1c40f" };
let room = null;
let tiles = [];

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function placeName(part, everywhere) {
  return part === "*" ? everywhere : part;
}

function buildPlan(message) {
  room = message;
  document.getElementById("coming").textContent = String(message.coming);
  const plan = document.getElementById("plan");
  plan.textContent = "";
  const cells = {};
  for (const row of rows) {
    for (const column of columns) {
      const cell = element("div", "cell");
      cell.appendChild(element("div", "place", column + " · " + row));
      cells[column + "/" + row] = cell;
      plan.appendChild(cell);
    }
  }
  tiles = message.devices.map((device, index) => {
    const [side, height, depth] = device.location;
    const column = side === "*" ? "center" : (columns.includes(side) ? side : "center");
    const row = depth === "*" ? "midway" : (rows.includes(depth) ? depth : "midway");
    const tile = element("div", "tile");
    tile.dataset.device = String(index);
    tile.dataset.name = device.name;
    const head = element("div", "head");
    head.appendChild(element("span", "name", device.name));
    head.appendChild(element("span", "kind", device.kind));
    tile.appendChild(head);
    tile.appendChild(element("div", "where", placeName(side, "all sides") + " · " +
                             placeName(height, "any height") + " · " +
                             placeName(depth, "front to back")));
    const now = element("div", "now");
    const level = element("span", "level", "0 %");
    now.appendChild(level);
    let swatch = null, relay = null;
    if (device.kind === "light") {
      swatch = element("span", "swatch");
      now.appendChild(swatch);
    }
    if (device.relay) {
      relay = element("span", "relay", "OFF");
      now.appendChild(relay);
    }
    const bar = element("div", "bar");
    const fill = element("div");
    fill.style.background = kindColours[device.kind] || "#5aa9e6";
    bar.appendChild(fill);
    now.appendChild(bar);
    tile.appendChild(now);
    const effect = element("div", "effect", "no effect");
    tile.appendChild(effect);
    tile.appendChild(element("div", "lead", "lead " + device.lead.toFixed(1) + " s"));
    const strip = element("canvas");
    strip.width = 240;
    strip.height = 28;
    tile.appendChild(strip);
    cells[column + "/" + row].appendChild(tile);
    return { device, tile, level, swatch, relay, fill, effect, strip };
  });
  // Only the places that hold a device are named; columns without any are left out.
  const used = columns.filter((column) =>
    rows.some((row) => cells[column + "/" + row].children.length > 1));
  for (const [key, cell] of Object.entries(cells)) {
    if (cell.children.length === 1) cell.firstChild.textContent = "";
    if (!used.includes(key.split("/")[0])) cell.style.display = "none";
  }
  plan.style.gridTemplateColumns = "repeat(" + Math.max(1, used.length) + ", minmax(0, 1fr))";
}

function drawStrip(tile, coming) {
  const canvas = tile.strip, context = canvas.getContext("2d");
  const width = canvas.width, height = canvas.height, seconds = room.coming;
  context.clearRect(0, 0, width, height);
  for (const [start, end, from, to, colour] of coming) {
    const x0 = start / seconds * width, x1 = end / seconds * width;
    context.fillStyle = tile.device.kind === "light" ? colour : (kindColours[tile.device.kind] || "#5aa9e6");
    context.beginPath();
    context.moveTo(x0, height);
    context.lineTo(x0, height - from * (height - 2));
    context.lineTo(x1, height - to * (height - 2));
    context.lineTo(x1, height);
    context.closePath();
    context.fill();
    // The level's line on top, so that a dark colour still shows its shape.
    context.strokeStyle = "#aab2c5";
    context.beginPath();
    context.moveTo(x0, height - from * (height - 2));
    context.lineTo(x1, height - to * (height - 2));
    context.stroke();
  }
  context.fillStyle = "#5d6577";
  for (let second = 1; second < seconds; ++second) {
    context.fillRect(second / seconds * width, height - 3, 1, 3);
  }
}

function showFrame(frame) {
  document.getElementById("time").textContent = frame.mediaTime.toFixed(1) + " s";
  const state = document.getElementById("state");
  state.textContent = !frame.started ? "waiting" : (frame.playing ? "playing" : "paused");
  state.className = "state " + (frame.playing ? "playing" : (frame.started ? "paused" : ""));
  document.getElementById("description").textContent = frame.description || "no description named";
  frame.devices.forEach((device, index) => {
    const tile = tiles[index];
    if (!tile) return;
    const percent = Math.round(device.level * 100);
    tile.level.textContent = percent + " %";
    tile.tile.dataset.level = String(percent);
    tile.tile.dataset.colour = device.colour;
    tile.fill.style.width = percent + "%";
    if (tile.swatch) {
      tile.swatch.style.background = device.colour;
      tile.swatch.style.opacity = String(0.15 + 0.85 * device.level);
      tile.swatch.title = device.colour + (device.flashHz > 0 ? ", flashing at " + device.flashHz + " Hz" : "");
    }
    if (tile.relay) {
      const on = device.level > 0;
      tile.relay.textContent = on ? "ON" : "OFF";
      tile.relay.className = "relay" + (on ? " on" : "");
    }
    tile.effect.textContent = device.effect
      ? "effect " + device.effect.id + " at " + device.effect.time.toFixed(1) + " s"
      : "no effect";
    drawStrip(tile, device.coming);
  });
}

const stream = new EventSource("/stream");
stream.addEventListener("room", (event) => buildPlan(JSON.parse(event.data)));
stream.onmessage = (event) => { if (room) showFrame(JSON.parse(event.data)); };

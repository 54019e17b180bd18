// The Plots panel: any of the program's variables drawn against the session's time as the run
// goes, with the normal subject's value as a reference line, backtracks and deaths marked, other
// runs laid over it, and the plot saved as a picture or its numbers as CSV.
//
// Fed by what the program gives out: the session's results rows, which the module keeps as the
// very floats the results CSV writes (read here from its memory, only the rows added since the
// last look, at each animation frame of a run and at each key wait), and the CSV text of a run
// replayed elsewhere (window.hydralReplay, a second module instance in a worker). Numbers are
// shown and exported in the CSV's own text.
//
// Time: hours on the session's clock (day 1 06:00 is hour 6), measured along the session as it
// was played. A backtrack puts the clock back to the stored moment; the plot does not go back with
// it but marks the place and goes on, so the line never doubles back on itself.
'use strict';

(function () {
  const page = window.hydralPage;
  if (!page) {  // a browser without WebAssembly: no program, nothing to plot
    document.getElementById('plots-button').disabled = true;
    return;
  }
  const element = (id) => document.getElementById(id);

  // Columns of a results row: day, hour, minute, status, then V1..V120.
  const CLOCK_COLUMNS = 4;
  const VARIABLE_COUNT = 120;
  const ROW_COLUMNS = CLOCK_COLUMNS + VARIABLE_COUNT;
  const DIED = 2;
  const RESTORED = 3;  // a backtrack's marker row: the stored state put back
  const RHYTHM_CODE = 101;    // 1: diurnal rhythm, else suppressed
  const INTERVAL_CODE = 81;   // the iteration interval, in days
  const THIS_SESSION = 'this session';
  const MOST_FOUND = 8;
  const COLOURS = ['#1f77b4', '#d62728', '#2ca02c', '#9467bd', '#ff7f0e', '#17becf', '#8c564b', '#e377c2'];

  const section = element('plots');
  const toggle = element('plots-button');
  const search = element('plots-search');
  const found = element('plots-found');
  const chosenList = element('plots-chosen');
  const chartBox = element('plots-chart');
  const compare = element('plots-compare');
  const compareWith = element('plots-compare-with');
  const compareFile = element('plots-compare-file');
  const runsList = element('plots-runs');
  const plotStatus = element('plots-status');

  // --- the module's texts ----------------------------------------------------------------------

  // A value's text as the results CSV writes it (the fewest digits that read back to the float).
  function numberText(value) {
    return Module.UTF8ToString(Module._hydral_page_number_text(value));
  }

  function csvField(text) {
    return /[",\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
  }

  // --- the catalogue ---------------------------------------------------------------------------

  // [{ code, key, name, unit, diurnal, steady }]: the program's catalogue (page.variables()),
  // taken once the module runs.
  let catalogue = [];

  const variable = (code) => catalogue[code - 1];

  // The variables a search finds: by code ("V48", "v48" or "48"), by key (diet_sodium, or words of
  // it) or by words of the name, in either case; an exact code or key first, then by code.
  function findVariables(text) {
    const wanted = text.trim().toLowerCase();
    if (wanted === '') return [];
    const code = /^v?(\d+)$/.exec(wanted);
    if (code) {
      const number = Number(code[1]);
      return number >= 1 && number <= catalogue.length ? [number] : [];
    }
    const words = wanted.split(/[\s_]+/).filter((word) => word !== '');
    return catalogue
      .filter((entry) => {
        const said = `${entry.key.replace(/_/g, ' ')} ${entry.name.toLowerCase()}`;
        return words.every((word) => said.includes(word));
      })
      .sort((a, b) => (b.key === wanted) - (a.key === wanted) || a.code - b.code)
      .map((entry) => entry.code);
  }

  // The normal subject's value of a variable: the reference state the session's subject was built
  // from, as the program's inspection tables show it (with the diurnal rhythm, the state at 06:00
  // of the rhythm's day; without, the steady state).
  function normalValue(code) {
    const last = current.rows - 1;
    const rhythm = last >= 0 ? current.value(RHYTHM_CODE, last) : 1;
    return rhythm === 1 ? variable(code).diurnal : variable(code).steady;
  }

  // --- runs --------------------------------------------------------------------------------------

  // A run's rows: x (hours along the run as played), its clock and status, and its numbers.
  function newRun(name) {
    return { name, rows: 0, x: [], day: [], hour: [], minute: [], status: [], columns: new Map() };
  }

  function clockHours(day, hour, minute) {
    return (day - 1) * 24 + hour + minute / 60;
  }

  // A row's place in time: the clock's hours at the first, then each row the clock's step further
  // on; a backtrack's marker (or a clock put back by a new subject) stays where the run was.
  function addRow(run, day, hour, minute, status) {
    const r = run.rows;
    let x = clockHours(day, hour, minute);
    if (r > 0) {
      const step = x - clockHours(run.day[r - 1], run.hour[r - 1], run.minute[r - 1]);
      x = run.x[r - 1] + (status === RESTORED ? 0 : Math.max(0, step));
    }
    run.x.push(x);
    run.day.push(day);
    run.hour.push(hour);
    run.minute.push(minute);
    run.status.push(status);
    run.rows += 1;
  }

  // The running session: its rows live in the module (the same floats its results CSV writes); only
  // the columns plotted are copied out, and only the rows added since the last look.
  const current = Object.assign(newRun(THIS_SESSION), {
    memoryAt(row) {
      return (Module._hydral_page_result_numbers() >> 2) + row * ROW_COLUMNS;
    },
    value(code, row) {
      return Module.HEAPF32[this.memoryAt(row) + CLOCK_COLUMNS + code - 1];
    },
    column(code) {
      if (!this.columns.has(code)) {
        const values = [];
        for (let r = 0; r < this.rows; r += 1) values.push(this.value(code, r));
        this.columns.set(code, values);
      }
      return this.columns.get(code);
    },
    // Takes in the rows added since the last look: whether there were any.
    takeNewRows() {
      const rows = Module._hydral_page_result_rows();
      if (rows < this.rows) this.forget();  // a new session began
      if (rows === this.rows) return false;
      const heap = Module.HEAPF32;
      const base = Module._hydral_page_result_numbers() >> 2;
      for (let r = this.rows; r < rows; r += 1) {
        const at = base + r * ROW_COLUMNS;
        addRow(this, heap[at], heap[at + 1], heap[at + 2], heap[at + 3]);
        for (const [code, values] of this.columns) values.push(heap[at + CLOCK_COLUMNS + code - 1]);
      }
      return true;
    },
    forget() {
      Object.assign(this, newRun(THIS_SESSION), { columns: new Map([...this.columns.keys()].map((code) => [code, []])) });
    },
  });

  // A run replayed elsewhere, from its results CSV text (the batch CSV has the same columns).
  function runOfCsv(name, text) {
    const [header, ...rows] = page.parseCsv(text);
    if (header === undefined || header[0] !== 'day' || header.length !== ROW_COLUMNS) {
      throw new Error('the replay gave no results table');
    }
    const run = newRun(name);
    run.column = (code) => run.columns.get(code);
    for (let code = 1; code <= VARIABLE_COUNT; code += 1) run.columns.set(code, []);
    for (const fields of rows) {
      if (fields.length !== ROW_COLUMNS) continue;
      addRow(run, Number(fields[0]), Number(fields[1]), Number(fields[2]), Number(fields[3]));
      for (let code = 1; code <= VARIABLE_COUNT; code += 1) {
        run.columns.get(code).push(Math.fround(Number(fields[CLOCK_COLUMNS + code - 1])));
      }
    }
    return run;
  }

  let chosen = [];    // codes, in the order chosen
  let overlays = [];  // runs laid over this session's

  // --- the chart -------------------------------------------------------------------------------

  let chart = null;
  let zoomed = false;  // the span shown leaves out some rows: new rows leave it as it is

  const unitsOf = (codes) => [...new Set(codes.map((code) => variable(code).unit))];
  const runs = () => [current, ...overlays];

  function seriesLabel(code, run) {
    return run === current ? `V${code} ${variable(code).name}` : `V${code} · ${run.name}`;
  }

  // The x values of every run together (each run's own rows, sorted; a run's own x values keep
  // their order), and each run's values placed at them, null where it has no row.
  function chartData() {
    if (overlays.length === 0) return [current.x, ...chosen.map((code) => current.column(code))];
    const tables = runs().map((run) => [run.x, ...chosen.map((code) => run.column(code))]);
    return uPlot.join(tables);
  }

  // The reference lines of the variables a chart was made for, and the markers, drawn over it.
  function drawOverlay(u, plotted) {
    const { ctx } = u;
    const { left, top, width, height } = u.bbox;
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, width, height);
    ctx.clip();
    ctx.lineWidth = devicePixelRatio;
    ctx.setLineDash([6 * devicePixelRatio, 4 * devicePixelRatio]);
    plotted.forEach((code, index) => {
      const y = u.valToPos(normalValue(code), variable(code).unit, true);
      ctx.strokeStyle = COLOURS[index % COLOURS.length];
      ctx.beginPath();
      ctx.moveTo(left, y);
      ctx.lineTo(left + width, y);
      ctx.stroke();
    });
    ctx.setLineDash([2 * devicePixelRatio, 2 * devicePixelRatio]);
    ctx.font = `${11 * devicePixelRatio}px system-ui, sans-serif`;
    for (const marker of markers()) {
      const x = u.valToPos(marker.x, 'x', true);
      ctx.strokeStyle = ctx.fillStyle = marker.kind === 'death' ? '#c00000' : '#555555';
      ctx.beginPath();
      ctx.moveTo(x, top);
      ctx.lineTo(x, top + height);
      ctx.stroke();
      // The word beside its line, on the side with room for it.
      const word = marker.kind === 'death' ? 'died' : 'backtrack';
      const room = ctx.measureText(word).width + 6 * devicePixelRatio;
      const right = x + room <= left + width;
      ctx.textAlign = right ? 'left' : 'right';
      ctx.fillText(word, x + (right ? 3 : -3) * devicePixelRatio,
                   top + (marker.kind === 'death' ? 12 : 26) * devicePixelRatio);
    }
    ctx.restore();
  }

  function markers() {
    const found = [];
    for (const run of runs()) {
      run.status.forEach((status, row) => {
        if (status === DIED || status === RESTORED) {
          found.push({ run: run.name, x: run.x[row], kind: status === DIED ? 'death' : 'backtrack' });
        }
      });
    }
    return found;
  }

  // A unit's scale takes in the normal values of its variables as well as the data.
  function rangeWithNormals(unit, plotted) {
    return (u, low, high) => {
      let min = low;
      let max = high;
      for (const code of plotted) {
        if (variable(code).unit !== unit) continue;
        const normal = normalValue(code);
        min = min === null || !Number.isFinite(min) ? normal : Math.min(min, normal);
        max = max === null || !Number.isFinite(max) ? normal : Math.max(max, normal);
      }
      const pad = max > min ? (max - min) * 0.05 : Math.max(Math.abs(max) * 0.05, 1);
      return [min - pad, max + pad];
    };
  }

  function clockText(run, row) {
    const two = (n) => String(n).padStart(2, '0');
    return `day ${run.day[row]} ${two(run.hour[row])}:${two(run.minute[row])}`;
  }

  // A chart is made for the variables chosen then (its drawing may come after the next is chosen).
  function chartOptions() {
    const plotted = [...chosen];
    const units = unitsOf(plotted);
    const series = [{
      label: 'time',
      value: (u, x, s, index) => {
        if (x === null || index === null) return '—';
        const row = current.x.indexOf(x);
        return row >= 0 ? clockText(current, row) : `hour ${numberText(x)}`;
      },
    }];
    runs().forEach((run, runIndex) => {
      plotted.forEach((code, index) => {
        series.push({
          label: seriesLabel(code, run),
          scale: variable(code).unit,
          stroke: COLOURS[index % COLOURS.length],
          width: 1.5,
          dash: runIndex === 0 ? undefined : [8, 4 * runIndex],
          spanGaps: true,
          value: (u, value) => (value === null || value === undefined ? '—' : numberText(value)),
        });
      });
    });
    const scales = { x: { time: false } };
    const axes = [{ label: 'hours', stroke: '#333', grid: { stroke: '#e4e4e4' } }];
    units.forEach((unit, index) => {
      scales[unit] = { range: rangeWithNormals(unit, plotted) };
      axes.push({ scale: unit, label: unit, side: index % 2 === 0 ? 3 : 1, stroke: '#333',
                  grid: { show: index === 0, stroke: '#e4e4e4' } });
    });
    return {
      width: chartWidth(),
      height: chartHeight(),
      series,
      scales,
      axes,
      cursor: { drag: { x: true, y: false } },
      hooks: {
        draw: [(u) => drawOverlay(u, plotted)],
        setScale: [(u, key) => {
          if (key === 'x') zoomed = showsPart(u);
        }],
      },
    };
  }

  function chartWidth() {
    return Math.max(200, Math.floor(chartBox.getBoundingClientRect().width));
  }

  function chartHeight() {
    return Math.max(180, Math.min(360, Math.floor(section.getBoundingClientRect().height) - 190));
  }

  // Whether the span shown leaves out some of the rows (a zoom by dragging, by the buttons, or
  // undone by a double click); new rows then leave the span as it is.
  function showsPart(u) {
    const xs = u.data[0];
    if (xs.length === 0) return false;
    return u.scales.x.min > xs[0] || u.scales.x.max < xs[xs.length - 1];
  }

  // Made anew when the variables or the runs change; new rows only change its data.
  function rebuildChart() {
    if (chart !== null) chart.destroy();
    chart = null;
    zoomed = false;
    chartBox.hidden = chosen.length === 0;
    if (chosen.length === 0 || section.hidden) return;
    chart = new uPlot(chartOptions(), chartData(), chartBox);
  }

  // A run in progress is drawn anew at most this often: drawing every row costs more than a
  // frame of the run as the rows grow, while taking in the new rows costs next to nothing.
  const RUN_REDRAW_MS = 100;
  let drawnAt = 0;
  let undrawn = false;  // rows taken in since the chart was last drawn

  function redraw() {
    undrawn = false;
    drawnAt = performance.now();
    if (chart === null) return;
    chart.setData(chartData(), !zoomed);
  }

  // At each animation frame while the panel is open: the rows the run made since the last.
  let framing = false;
  function onFrame(now) {
    framing = false;
    if (section.hidden || !catalogueRead()) return;
    if (current.takeNewRows()) undrawn = true;
    if (undrawn && now - drawnAt >= RUN_REDRAW_MS) redraw();
    if (page.sessionRunning() || undrawn) scheduleFrame();
  }

  function scheduleFrame() {
    if (framing || section.hidden) return;
    framing = true;
    requestAnimationFrame(onFrame);
  }

  const catalogueRead = () => catalogue.length > 0;

  // --- what the user does ------------------------------------------------------------------------

  function choose(code) {
    if (!chosen.includes(code)) chosen.push(code);
    search.value = '';
    showFound([]);
    showChosen();
    rebuildChart();
  }

  function unchoose(code) {
    chosen = chosen.filter((other) => other !== code);
    showChosen();
    rebuildChart();
  }

  function button(text, label, onClick) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    if (label) made.setAttribute('aria-label', label);
    made.addEventListener('click', onClick);
    return made;
  }

  function showFound(codes) {
    found.replaceChildren(...codes.slice(0, MOST_FOUND).map((code) => {
      const item = document.createElement('li');
      const entry = variable(code);
      item.append(button(`V${code} ${entry.name} (${entry.unit})`, null, () => {
        choose(code);
        search.focus();
      }));
      return item;
    }));
    found.hidden = codes.length === 0;
  }

  function showChosen() {
    chosenList.replaceChildren(...chosen.map((code) => {
      const item = document.createElement('li');
      const entry = variable(code);
      const name = document.createElement('span');
      name.textContent = `V${code} ${entry.key} (${entry.unit})`;
      item.append(name, button('Remove', `Remove V${code} ${entry.name}`, () => unchoose(code)));
      return item;
    }));
  }

  function showRuns() {
    runsList.replaceChildren(...overlays.map((run) => {
      const item = document.createElement('li');
      const name = document.createElement('span');
      name.textContent = run.name;
      item.append(name, button('Remove', `Remove the run ${run.name}`, () => {
        overlays = overlays.filter((other) => other !== run);
        showRuns();
        rebuildChart();
      }));
      return item;
    }));
  }

  search.addEventListener('input', () => showFound(findVariables(search.value)));
  search.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const [first] = findVariables(search.value);
    if (first !== undefined) choose(first);
  });

  // Zoom and pan by keys as well as by dragging over the plot: a fraction of the span shown.
  function showSpan(transform) {
    if (chart === null || current.rows === 0) return;
    const whole = { min: chart.data[0][0], max: chart.data[0][chart.data[0].length - 1] };
    chart.setScale('x', transform(chart.scales.x.min, chart.scales.x.max) ?? whole);
  }

  element('plots-zoom-in').addEventListener('click', () => showSpan((min, max) => {
    const quarter = (max - min) / 4;
    return { min: min + quarter, max: max - quarter };
  }));
  element('plots-zoom-out').addEventListener('click', () => showSpan((min, max) => {
    const half = (max - min) / 2;
    return { min: min - half, max: max + half };
  }));
  element('plots-earlier').addEventListener('click', () => showSpan((min, max) => {
    const step = (max - min) / 4;
    return { min: min - step, max: max - step };
  }));
  element('plots-later').addEventListener('click', () => showSpan((min, max) => {
    const step = (max - min) / 4;
    return { min: min + step, max: max + step };
  }));
  element('plots-whole').addEventListener('click', () => showSpan(() => null));

  // --- exports -----------------------------------------------------------------------------------

  // The plot as the panel draws it, on white, with the legend's names beneath.
  function pictureCanvas() {
    const plot = chart.ctx.canvas;
    const ratio = devicePixelRatio;
    const lineHeight = Math.round(16 * ratio);
    const labels = chart.series.slice(1).map((series) => series.label);
    const picture = document.createElement('canvas');
    picture.width = plot.width;
    picture.height = plot.height + lineHeight * labels.length + Math.round(6 * ratio);
    const drawing = picture.getContext('2d');
    drawing.fillStyle = '#ffffff';
    drawing.fillRect(0, 0, picture.width, picture.height);
    drawing.drawImage(plot, 0, 0);
    drawing.font = `${12 * ratio}px system-ui, sans-serif`;
    labels.forEach((label, index) => {
      const y = plot.height + lineHeight * (index + 1);
      drawing.fillStyle = chart.series[index + 1].stroke();
      drawing.fillRect(8 * ratio, y - 9 * ratio, 14 * ratio, 3 * ratio);
      drawing.fillStyle = '#222222';
      drawing.fillText(label, 28 * ratio, y);
    });
    return picture;
  }

  // The plotted columns of every run, a row for each of its rows: the run, its clock and status,
  // then the chosen variables, each number in the results CSV's own text.
  function csvText() {
    const header = ['run', 'day', 'hour', 'minute', 'status', ...chosen.map((code) => `V${code}`)];
    const lines = [header.join(',')];
    for (const run of runs()) {
      const columns = chosen.map((code) => run.column(code));
      for (let r = 0; r < run.rows; r += 1) {
        const fields = [csvField(run.name), run.day[r], run.hour[r], run.minute[r], run.status[r],
                        ...columns.map((values) => numberText(values[r]))];
        lines.push(fields.join(','));
      }
    }
    return `${lines.join('\n')}\n`;
  }

  element('plots-png').addEventListener('click', () => {
    if (chart === null) return;
    pictureCanvas().toBlob((blob) => page.download(blob, `${page.downloadStem()}-plot.png`), 'image/png');
  });
  element('plots-csv').addEventListener('click', () => {
    if (chosen.length === 0) return;
    page.download(new Blob([csvText()], { type: 'text/csv' }), `${page.downloadStem()}-plot.csv`);
  });

  // --- compare with another run ----------------------------------------------------------------

  const NORMAL = 'normal';
  const A_FILE = 'file';
  const KEPT = 'kept:';

  // The list offers the normal subject, each kept session and a file; rebuilt when opened.
  function offerRuns() {
    const options = [new Option('the normal subject over the same hours', NORMAL)];
    for (const session of page.keptSessions()) {
      options.push(new Option(keptName(session), KEPT + session.id));
    }
    options.push(new Option('a .keys file…', A_FILE));
    compareWith.replaceChildren(...options);
  }

  function keptName(session) {
    const when = session.keptAt === null ? 'kept before'
      : `kept ${new Date(session.keptAt).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' })}`;
    return session.from ? `${session.from}, ${when}` : `session ${when}`;
  }

  function uniqueName(name) {
    const taken = new Set(runs().map((run) => run.name));
    if (!taken.has(name)) return name;
    let n = 2;
    while (taken.has(`${name} (${n})`)) n += 1;
    return `${name} (${n})`;
  }

  // The normal subject over the hours this session has run, at its present interval.
  function normalRunAsked() {
    current.takeNewRows();
    if (current.rows === 0) throw new Error('this session has no rows yet to compare with');
    const last = current.rows - 1;
    const hours = Math.max(1, Math.ceil(current.x[last] - current.x[0] - 1e-9));
    const intervalMinutes = Math.round(current.value(INTERVAL_CODE, last) * 1440);
    return { hours, intervalMinutes };
  }

  async function overlay(name, csv) {
    plotStatus.textContent = `Replaying ${name}…`;
    element('plots-compare-add').disabled = true;
    try {
      const run = runOfCsv(uniqueName(name), await csv());
      overlays.push(run);
      showRuns();
      rebuildChart();
      plotStatus.textContent = `${run.name} is laid over the plot.`;
    } catch (error) {
      plotStatus.textContent = '';
      page.note(`The run could not be compared: ${error.message ?? error}.`);
    } finally {
      element('plots-compare-add').disabled = false;
    }
  }

  element('plots-compare-add').addEventListener('click', () => {
    const replay = window.hydralReplay;
    const choice = compareWith.value;
    if (choice === A_FILE) {
      compareFile.click();
    } else if (choice === NORMAL) {
      let asked;
      try {
        asked = normalRunAsked();
      } catch (error) {
        page.note(`The run could not be compared: ${error.message}.`);
        return;
      }
      overlay(`the normal subject, ${asked.hours} h`, () => replay.normalRun(asked));
    } else {
      const session = page.keptSessions().find((kept) => KEPT + kept.id === choice);
      if (session) overlay(keptName(session), () => replay.replaySession(session.text, { name: 'session.keys' }));
    }
  });

  compareFile.addEventListener('change', async () => {
    const file = compareFile.files[0];
    compareFile.value = '';
    if (!file) return;
    const text = await file.text();
    overlay(file.name, () => window.hydralReplay.replaySession(text, { name: file.name }));
  });

  // --- the panel -------------------------------------------------------------------------------

  function show(shown) {
    if (shown && !catalogueRead()) {
      catalogue = page.variables();
      if (!catalogueRead()) {  // the module is not there yet
        page.note('The program is still loading: open the plots again once it runs.');
        return;
      }
    }
    page.showSide(section, shown);
    toggle.setAttribute('aria-expanded', String(shown));
    compare.hidden = !window.hydralReplay;
    if (shown) {
      offerRuns();
      current.takeNewRows();
      rebuildChart();
      scheduleFrame();
    } else if (chart !== null) {
      chart.destroy();
      chart = null;
    }
  }

  toggle.addEventListener('click', () => show(section.hidden));
  element('plots-close').addEventListener('click', () => {
    show(false);
    toggle.focus();
  });

  page.on('sessionstart', () => {
    if (!catalogueRead()) return;
    current.forget();
    redraw();
    scheduleFrame();
  });
  page.on('keywait', () => {
    if (section.hidden || !catalogueRead()) return;
    if (current.takeNewRows() || undrawn) redraw();
  });
  page.on('sessionend', () => {
    if (section.hidden || !catalogueRead()) return;
    if (current.takeNewRows() || undrawn) redraw();
  });

  new ResizeObserver(() => {
    if (chart !== null) chart.setSize({ width: chartWidth(), height: chartHeight() });
  }).observe(chartBox);

  // For the tests (and the curious): what the panel plots.
  window.hydralPlots = {
    open: () => show(true),
    choose: (code) => choose(code),
    search: (text) => findVariables(text),
    chosen: () => [...chosen],
    data: (code) => (current.takeNewRows(), [...current.column(code)]),
    hours: () => [...current.x],
    shownRows: () => current.rows,
    overlayData: (name, code) => overlays.find((run) => run.name === name)?.column(code) ?? null,
    runs: () => (chart === null ? [] : [...new Set(runs().map((run) => run.name))]),
    legend: () => (chart === null ? [] : chart.series.slice(1).map((series) => series.label)),
    axes: () => (chart === null ? [] : chart.axes.slice(1).map((axis) => axis.label)),
    markers: () => markers(),
    normal: (code) => normalValue(code),
    csvText: () => csvText(),
    span: () => (chart === null ? null : [chart.scales.x.min, chart.scales.x.max]),
  };
})();

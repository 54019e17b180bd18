// The run chart for whoever cannot see it, in three parts of the page: the chart in words (the
// lines the program gives after each run, said once and shown under Summary), the Data table (the
// session's timeline, the results CSV's numbers, for the variables asked for) and Listen (the last
// run's pressures and heart rate as pitch, played only when asked).
//
// Fed only by what the program gives out (window.hydralPage): its words at each run's end, the
// results rows' count at each key wait and the results CSV.
'use strict';

(function () {
  const element = (id) => document.getElementById(id);
  const page = window.hydralPage;
  if (!page) {
    // A browser without WebAssembly: there is no program, so nothing to describe or hear.
    for (const id of ['chart-words-button', 'data-button', 'listen']) element(id).disabled = true;
    return;
  }

  function lineElement(text) {
    const line = document.createElement('div');
    line.textContent = text;
    return line;
  }

  // The results CSV as its header's names and its rows' fields, each field's text as written.
  function parsedResults(text) {
    const [names = [], ...rows] = page.parseCsv(text);
    return { names, rows };
  }

  const RESTORED_ROW_STATUS = '3';  // a backtrack's marker: the timeline goes back, no point of its own
  const shownRows = (rows, status) => rows.filter((row) => row[status] !== RESTORED_ROW_STATUS);

  // A section of the column beside the screen and the toolbar button that opens and closes it.
  function sidePart(section, button, opened = () => {}) {
    return {
      section,
      isOpen: () => !section.hidden,
      toggle() {
        const open = section.hidden;
        page.showSide(section, open);
        button.setAttribute('aria-expanded', String(open));
        if (open) opened();
      },
    };
  }

  // --- the chart in words ----------------------------------------------------------------------

  // The lines stand under Summary until the next run's (or the next session), and are said once,
  // politely, at the key wait that shows the chart, whether Summary is open or not: opening it by
  // itself would narrow the screen.
  const chartWords = {
    summary: element('chart-summary'),
    news: element('chart-news'),
    pending: null,

    describe(lines) {
      this.summary.replaceChildren(...lines.map(lineElement));
      this.pending = lines;
    },
    keyWait() {
      if (this.pending === null) return;
      this.news.replaceChildren(...this.pending.map(lineElement));
      this.pending = null;
    },
    sessionStarted() {
      this.summary.replaceChildren();
      this.news.replaceChildren();
      this.pending = null;
    },
  };

  const summaryPart = sidePart(element('chart-words'), element('chart-words-button'));

  // --- the Data table --------------------------------------------------------------------------

  const VARIABLE_COUNT = 120;

  // The codes a chooser's text names: entries parted by commas, each a code (48 or V48) or words
  // of the variables' names (every variable whose name holds them). codes null, with the entry
  // refused, for one that names none.
  function chosenCodes(text) {
    const codes = [];
    for (const entry of text.split(',').map((part) => part.trim()).filter((part) => part !== '')) {
      const number = /^[Vv]?(\d+)$/.exec(entry);
      const named = [];
      if (number !== null) {
        const code = Number(number[1]);
        if (code >= 1 && code <= VARIABLE_COUNT) named.push(code);
      } else {
        const words = entry.toLowerCase();
        for (let code = 1; code <= VARIABLE_COUNT; code += 1) {
          if (page.variableLabel(code).toLowerCase().includes(words)) named.push(code);
        }
      }
      if (named.length === 0) return { codes: null, refused: entry };
      for (const code of named) if (!codes.includes(code)) codes.push(code);
    }
    return { codes, refused: null };
  }

  const dataView = {
    table: element('data-table'),
    choice: element('data-codes'),
    note: element('data-note'),
    session: false,     // whether a session has begun in this page
    resultsRows: 0,     // the results rows' count at the last key wait
    rowsShown: null,    // ... when the table was made

    // Made again from the results CSV: when opened, when asked, and at a key wait that brought
    // rows while it is open.
    show() {
      if (!this.session) {
        this.note.textContent = 'No session has results yet.';
        return;
      }
      const { codes, refused } = chosenCodes(this.choice.value);
      if (codes === null) {
        this.note.textContent = `No variable is called ${refused}: give codes (48 or V48) or words of names.`;
        return;
      }
      this.rowsShown = this.resultsRows;
      const { names, rows } = parsedResults(page.resultsText());
      const columns = ['day', 'hour', 'minute', ...codes.map((code) => `V${code}`)];
      const indices = columns.map((name) => names.indexOf(name));
      const headers = ['Day', 'Hour', 'Minute', ...codes.map((code) => `V${code} ${page.variableLabel(code)}`)];
      const shown = shownRows(rows, names.indexOf('status'));
      this.fill(headers, shown.map((row) => indices.map((index) => row[index] ?? '')));
      this.note.textContent = shown.length === 1 ? '1 point.' : `${shown.length} points.`;
    },
    fill(headers, cells) {
      const caption = document.createElement('caption');
      caption.textContent = 'The session\'s timeline: a row for each point the chart showed';
      const head = document.createElement('thead');
      const headRow = head.insertRow();
      for (const text of headers) {
        const cell = document.createElement('th');
        cell.scope = 'col';
        cell.textContent = text;
        headRow.append(cell);
      }
      const body = document.createElement('tbody');
      for (const values of cells) {
        const row = body.insertRow();
        for (const value of values) row.insertCell().textContent = value;
      }
      this.table.replaceChildren(caption, head, body);
    },
    keyWait(resultsRows) {
      this.resultsRows = resultsRows;
      if (dataPart.isOpen() && resultsRows !== this.rowsShown) this.show();
    },
    sessionStarted() {
      this.session = true;
      this.resultsRows = 0;
      this.rowsShown = null;
      this.table.replaceChildren();
      this.note.textContent = '';
    },
  };

  const dataPart = sidePart(element('data-view'), element('data-button'), () => dataView.show());

  // --- Listen ----------------------------------------------------------------------------------

  // The last run's systolic, diastolic and heart rate as pitch: a voice each, a step per point, a
  // few seconds for the whole run; the day and time shown (and said) at each day's start.
  const LISTEN_SECONDS = 6;
  const LISTEN_LONGEST_STEP = 0.25;  // seconds per point of a short run
  const LISTEN_LEAD = 0.05;          // seconds from the press to the first step
  // Fixed scales, so that a high pressure sounds high in any run: mm Hg and beats a minute into a
  // pitch range in Hz, logarithmically (as the ear hears it).
  const VOICES = {
    systolic: { from: 20, to: 250, low: 330, high: 1320, wave: 'sine' },
    diastolic: { from: 20, to: 250, low: 330, high: 1320, wave: 'sine' },
    heartRate: { from: 20, to: 250, low: 110, high: 440, wave: 'triangle' },
  };

  function pitchOf(voice, value) {
    const { from, to, low, high } = VOICES[voice];
    const share = Math.min(1, Math.max(0, (value - from) / (to - from)));
    return low * (high / low) ** share;
  }

  const two = (number) => String(number).padStart(2, '0');

  const listening = {
    button: element('listen'),
    rowsAtWait: 0,
    runs: [],       // [first, end) of each run's rows in the results, in the order run
    playing: null,  // { context, timers } while it plays

    keyWait(resultsRows) {
      if (resultsRows > this.rowsAtWait) this.runs.push([this.rowsAtWait, resultsRows]);
      this.rowsAtWait = resultsRows;
    },
    sessionStarted() {
      this.rowsAtWait = 0;
      this.runs = [];
      this.stop();
    },
    // The last run's points (time, pressures and heart rate): the rows a key wait last brought
    // that hold a point (a backtrack's marker holds none).
    points() {
      const { names, rows } = parsedResults(page.resultsText());
      const at = (name) => names.indexOf(name);
      for (const run of [...this.runs].reverse()) {
        const shown = shownRows(rows.slice(...run), at('status'));
        if (shown.length > 0) return shown.map((row) => this.pointOf(row, at));
      }
      return [];
    },
    pointOf(row, at) {
      const value = (name) => Number(row[at(name)]);
      const pressures = page.bloodPressures(value('V48'), value('V54'), value('V56'));
      return {
        day: value('day'), hour: value('hour'), minute: value('minute'),
        systolic: pressures?.systolic ?? null, diastolic: pressures?.diastolic ?? null,
        heartRate: value('V56'),
      };
    },
    // Schedules points on context's oscillators from its currentTime; returns the steps, each
    // with its start and the frequency set on each voice (null where the voice is silent).
    schedule(context, points, voices = Object.keys(VOICES)) {
      const step = Math.min(LISTEN_LONGEST_STEP, LISTEN_SECONDS / Math.max(points.length, 1));
      const start = context.currentTime + LISTEN_LEAD;
      const end = start + points.length * step;
      const steps = points.map((point, index) => ({ time: start + index * step, point, frequencies: {} }));
      for (const voice of voices) {
        const oscillator = context.createOscillator();
        const gain = context.createGain();
        oscillator.type = VOICES[voice].wave;
        gain.gain.setValueAtTime(0, context.currentTime);
        for (const { time, point, frequencies } of steps) {
          const value = point[voice];
          const heard = value !== null && Number.isFinite(value) && value > 0;
          frequencies[voice] = heard ? pitchOf(voice, value) : null;
          if (heard) oscillator.frequency.setValueAtTime(frequencies[voice], time);
          gain.gain.setValueAtTime(heard ? 0.2 / voices.length : 0, time);
        }
        gain.gain.setValueAtTime(0, end);
        oscillator.connect(gain).connect(context.destination);
        oscillator.start(context.currentTime);
        oscillator.stop(end + LISTEN_LEAD);
      }
      return { steps, step, end };
    },
    // The steps where a day begins (the first step too).
    dayStarts(steps) {
      return steps.filter(({ point }, index) => index === 0 || point.day !== steps[index - 1].point.day);
    },
    // Plays the last run, or stops it playing.
    toggle() {
      if (this.playing !== null) {
        this.stop();
        page.status('Listening stopped.');
        return;
      }
      const points = this.points();
      if (points.length === 0) {
        page.status('No run to listen to yet.');
        return;
      }
      if (typeof AudioContext !== 'function') {
        page.status('This browser cannot play sound.');
        return;
      }
      const context = new AudioContext();
      const { steps, end } = this.schedule(context, points);
      const after = (time) => Math.max(0, (time - context.currentTime) * 1000);
      const timers = this.dayStarts(steps).map(({ time, point }) => setTimeout(
        () => page.status(`Day ${point.day}, ${two(point.hour)}:${two(point.minute)}`), after(time)));
      timers.push(setTimeout(() => this.stop(), after(end) + 100));
      this.playing = { context, timers };
      this.button.setAttribute('aria-pressed', 'true');
    },
    stop() {
      if (this.playing === null) return;
      for (const timer of this.playing.timers) clearTimeout(timer);
      this.playing.context.close();
      this.playing = null;
      this.button.setAttribute('aria-pressed', 'false');
    },
  };

  // Ctrl+., which the program never reads: held with Ctrl, a character other than a letter is
  // none of its keys.
  function isListenKey(event) {
    return event.key === '.' && event.ctrlKey && !event.altKey && !event.metaKey;
  }

  // --- what the parts hear, and their controls -------------------------------------------------

  page.on('sessionstart', () => {
    chartWords.sessionStarted();
    dataView.sessionStarted();
    listening.sessionStarted();
  });
  page.on('describe', ({ lines }) => chartWords.describe(lines));
  page.on('keywait', ({ resultsRows }) => {
    chartWords.keyWait();
    listening.keyWait(resultsRows);
    dataView.keyWait(resultsRows);
  });

  element('chart-words-button').addEventListener('click', () => summaryPart.toggle());
  element('data-button').addEventListener('click', () => dataPart.toggle());
  element('data-show').addEventListener('click', () => dataView.show());
  dataView.choice.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') dataView.show();
  });
  listening.button.addEventListener('click', () => listening.toggle());
  document.addEventListener('keydown', (event) => {
    if (event.isComposing || !isListenKey(event)) return;
    listening.toggle();
    event.preventDefault();
  });

  // For the tests: the last run as Listen plays it, scheduled on a context the caller renders
  // (voices: some of 'systolic', 'diastolic', 'heartRate'); its steps and their frequencies.
  window.hydralChartWords = {
    listenInto(context, voices) {
      const { steps, step } = listening.schedule(context, listening.points(), voices);
      return { step, steps: steps.map(({ time, point, frequencies }) => ({ time, point, frequencies })) };
    },
  };
})();

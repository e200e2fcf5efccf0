// A short rising tone at the end of a phase. One audio context serves every beep; where the page
// cannot make sound the beep is silent.
let context: AudioContext | null = null;

export function playPhaseEndBeep(): void {
  try {
    const Ctx = globalThis.AudioContext;
    if (!Ctx) return;
    context ??= new Ctx();
    const t = context.currentTime;
    const osc = context.createOscillator();
    const gain = context.createGain();
    osc.type = "sine";
    osc.frequency.setValueAtTime(880, t);
    osc.frequency.setValueAtTime(1174.66, t + 0.08);
    gain.gain.setValueAtTime(0.3, t);
    gain.gain.exponentialRampToValueAtTime(0.01, t + 0.4);
    osc.connect(gain);
    gain.connect(context.destination);
    osc.start(t);
    osc.stop(t + 0.4);
  } catch (e) {
    console.warn("The phase-end beep could not play:", e);
  }
}

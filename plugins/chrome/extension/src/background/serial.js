// One task at a time, in the order they were asked for: each starts once the
// one before it ended, whether that one succeeded or failed, and reads the
// state afresh. The caller gets its own task's outcome.
export function serial() {
  let last = Promise.resolve();
  return (task) => {
    const run = last.then(() => task());
    // The next task waits only for this one to end: its failure is its caller's.
    last = run.catch(() => {});
    return run;
  };
}

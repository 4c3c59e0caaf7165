"""A scenario as named steps: each step is one thing the test shows, run in
order; a step that breaks is a failed check named for it, and the steps
after it are left out, as they build on it. Whatever happens, the cleanups
run and the scratch folder is ended, every process started with it."""
import contextlib


def run_steps(scratch, check, steps, cleanups=()):
    """Runs `steps`, (name, function) pairs; gives the exit status."""
    try:
        with contextlib.ExitStack() as stack:
            for cleanup in cleanups:
                stack.callback(cleanup)
            for name, step in steps:
                print("--- %s" % name, flush=True)
                step()
    except Exception:  # a broken step is a failed check, and cleanup still runs
        check.broken_step()
    finally:
        status = scratch.end(None, check, grace_seconds=10)
    return status

"""The browser test driver: what the host's browser tests, the extension's
end-to-end tests and the benchmark (bench/extension.py) start and drive.

  scratch     the scratch folder, the stand-in PowerShell, the checks, the
              end of every process started
  chromium    headless Chromium over DevTools
  firefox     headless Firefox over Marionette
  site        the test site on 127.0.0.1 (and .2 and .3)
  extension   the extension under test: its build, ids, texts and hooks
  host        the host registered with our installer
  policies    the administrator's settings, where each browser reads them
  pages       a page and the extension's own pages, driven alike in both
  steps       a scenario as named steps

The tests run with the repository's top folder on PYTHONPATH (CMake sets
it; scripts/bench too), and import it as testing.browsers.
"""
from .chromium import TargetClosed, attach_to_worker, start_chromium  # noqa: F401
from .extension import (AGREED_SERVERS, AXE, EXTENSION, FORGET_BUTTON, IDS, MESSAGES, NOTICE_ACTION,  # noqa: F401
                        NOTICE_CARD, QUESTION, QUESTION_PAGE, REGISTERED, REMOVE_BUTTON, SCREENSHOT_LANGUAGES,
                        axe_source, build_extension, enable_user_site, message, parse_arguments, remove_user_site,
                        switch_on_in_open_tab)
from .firefox import PREFS, Marionette, start_firefox  # noqa: F401
from .host import register_host, registered_build, unregister_host  # noqa: F401
from .pages import KEYS, ChromiumPage, FirefoxPage, RecordedPage, quit_and_wait, quit_browser, start_browser  # noqa: F401
from .policies import administered, chromium_with_policy, manage_sites  # noqa: F401
from .scratch import (Checks, Scratch, StandIn, command_text, end_by_id, end_processes, is_running, parse_options,  # noqa: F401
                      powershell_literal, process_ids, processes_running, quote_windows_argument, read_record,
                      stat_fields, wait_until)
from .steps import run_steps  # noqa: F401
from .site import ENABLED_HOST, HOSTS, OTHER_HOST, PAGES, SWITCHED_HOST, Site  # noqa: F401

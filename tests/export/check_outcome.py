"""How the checks of the exports against real readers end: skipped (77)
when what they need is absent, except in CI, where it must be there; else
failed when any value differs or none was compared."""
import os


def skip(reason):
    print(reason)
    return 1 if os.environ.get("CI") == "true" else 77


def finish(failures, summary, checked):
    for failure in failures[:50]:
        print(failure)
    print(f"{summary}, {checked} values compared, {len(failures)} failures")
    return 1 if failures or not checked else 0

"""What the Python service tests share: the check that their service runs."""

import os
import sys


def require(names):
    """Exits when a setting of the service is missing: skipped (77) on a
    developer's machine, failed under CI."""
    missing = [v for v in names if not os.environ.get(v)]
    if missing:
        if os.environ.get('CI') == 'true':
            print('%s not set under CI' % ', '.join(missing), file=sys.stderr)
            sys.exit(1)
        print('%s not set: skipped' % ', '.join(missing))
        sys.exit(77)

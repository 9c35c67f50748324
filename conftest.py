# The outside tests' fixtures, for every test file of the project (see harness/fixtures.py).
pytest_plugins = ["harness.fixtures"]

/* Stands in for PowerShell in the launch benchmark: it exits at once, so
 * what is left of the reply latency is the host's own work. */
int main(void) { return 0; }
